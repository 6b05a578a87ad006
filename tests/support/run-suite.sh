#!/usr/bin/env bash
# Runs one test for CTest, in a folder of its own: run-suite.sh NAME LIMIT [--plain] COMMAND...
#
# A suite (COMMAND is Wine's loader, the suite's program and its arguments) gets an Xvfb and a
# Wine prefix of its own, made for this run and ended with it: never the user's display or
# ~/.wine, and never another run's. --plain runs a command that needs neither (the zip's check)
# the same way otherwise. The folder, named for the test, keeps the run's whole output, Xvfb's
# log, and, should the suite fail, its prefix:
#   ${VINDREL_RUNS_DIR:-BUILD/test-runs}/NAME/YYYYmmdd-HHMMSS.XXXX/
#
# A suite passes only if it ran to its end: the test main writes a mark once its tests have
# run, and a program whose session was ended from outside can exit with status 0 in the middle
# of a test. The suite is given LIMIT seconds, then ended; CTest's own limit is a minute more,
# for a hang of this script, so that the run's own end still tidies up after a suite that hung.
#
# The suite writes to a file that is copied to CTest as it grows: the Wine processes it starts
# inherit its output, and CTest waits for the last writer before it ends a test.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

name=$1 limit=$2
shift 2
wine=yes
if [ "$1" = --plain ]; then
  wine=no
  shift
fi

# Whatever prefix the caller names is not the run's: the run makes its own, and ends and
# deletes only that one.
unset WINEPREFIX

say() { echo "run-suite: $*"; }
fail_now() {
  say "$*"
  exit 1
}

if [ -z "${VINDREL_BUILD:-}" ]; then fail_now "VINDREL_BUILD names no build tree"; fi
runs=${VINDREL_RUNS_DIR:-$VINDREL_BUILD/test-runs}
mkdir -p "$runs/$name"
dir=$(mktemp -d "$runs/$name/$(date +%Y%m%d-%H%M%S).XXXX")
export VINDREL_SUITE_DIR=$dir
log=$dir/output.log
: >"$log"

suite_pid="" tail_pid="" status=""
end_run() {
  [ -z "$suite_pid" ] || kill -TERM "$suite_pid" 2>/dev/null || true
  [ -z "$suite_pid" ] || wait_for_exit "$suite_pid" 10 || kill -KILL "$suite_pid" 2>/dev/null || true
  [ -z "$tail_pid" ] || kill "$tail_pid" 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then kill_wine_session "$WINEPREFIX"; fi
  if declare -F end_xvfb >/dev/null; then end_xvfb; fi
  if [ "$status" = 0 ]; then
    # A passed run's prefix goes (mostly hard links, but Wine adds files of its own), and so
    # do the earlier passed runs of this test: what is kept is the last pass and every failure.
    rm -rf "$dir/wineprefix"
    touch "$dir/passed"
    find "$runs/$name" -mindepth 2 -maxdepth 2 -name passed ! -path "$dir/passed" -printf '%h\0' |
      xargs -0 -r rm -rf
  fi
}
trap end_run EXIT
trap 'say "ended by a signal before the suite had finished; its files are in $dir"; status=interrupted; exit 130' INT TERM HUP

if [ "$wine" = yes ]; then
  loader=$1
  command -v Xvfb >/dev/null || fail_now "there is no Xvfb to run the suite on (package xvfb)"
  command -v "$loader" >/dev/null || fail_now "there is no Wine loader $loader (package wine, or wine64 for the x86_64 build)"
  # Wine's errors, which may say why a session could not make windows; its notes are left out.
  export WINEDEBUG=${WINEDEBUG:--all,err+all}
  . "$vindrel_root/scripts/wine-env.sh"
  use_tree_home
  start_xvfb "$dir/xvfb.log" || exit 1
  copy_prefix_template "$dir/wineprefix" || exit 1
  export WINEPREFIX=$dir/wineprefix
  mark=$dir/finished
  # The mark's path as the suite sees it: the prefix's Z: drive is the root.
  export VINDREL_SUITE_MARK="Z:${mark//\//\\}"
  # A filter of one's own reaches every suite, those that run a part of their program too.
  if [ -n "${GTEST_FILTER:-}" ]; then set -- "$@" "--gtest_filter=$GTEST_FILTER"; fi
fi

# timeout keeps the suite's processes in a group of its own and ends all of them on its limit.
timeout --kill-after=10 "$limit" "$@" </dev/null >"$log" 2>&1 &
suite_pid=$!
tail -n +1 -s 0.1 -f --pid="$suite_pid" "$log" &
tail_pid=$!
status=0
wait "$suite_pid" || status=$?
suite_pid=""
wait "$tail_pid" || true
tail_pid=""

meaning=$(exit_meaning "$status" || true)
ended="its program ended with exit status $status${meaning:+ ($meaning)}"
verdict=""
if [ "$status" -eq 124 ]; then
  verdict="the suite did not finish: it was still running after its limit of $limit s"
elif [ "$wine" = yes ] && [ ! -f "$mark" ]; then
  verdict="the suite did not finish: $ended before its tests had all run"
else
  mark_status="" mark_ran=""
  [ "$wine" = no ] || read -r mark_status mark_ran <"$mark" || true
  if [ "$wine" = yes ] && [ "$mark_status" != "$status" ]; then
    verdict="its tests ended with status $mark_status, but $ended"
  elif [ "$wine" = yes ] && [ "${mark_ran:-0}" = 0 ]; then
    verdict="no test ran (filter: ${GTEST_FILTER:-none given})"
  fi
fi
if [ -n "$verdict" ]; then
  say "$verdict"
  if [ "$wine" = yes ]; then
    pids=$(prefix_pids "$WINEPREFIX")
    if [ -n "$pids" ]; then
      say "what of its Wine session was left:"
      # shellcheck disable=SC2086  # one PID a word
      describe_processes $pids | sed 's/^/run-suite: /'
    else
      say "no process of its Wine session was left"
    fi
  fi
  [ "$status" -ne 0 ] || status=1
fi
[ "$status" -eq 0 ] || say "its files (output, and for a suite Xvfb's log and Wine prefix) are kept in $dir"
exit "$status"
