#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private Xvfb display and Wine prefix.
# Extra arguments go to CTest (for example -R framework or -V). The build is the i686 one
# where this machine runs 32-bit programs, else the x86_64 test build; VINDREL_ARCH (i686 or
# x86_64) picks one outright. The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR
# names another.
# What a run writes (the Wine prefixes, Xvfb's logs, CTest's Testing/, the release zip's
# check) goes to VINDREL_RUN_DIR when it is set, else into the build tree: so several runs can
# share one tree, as the lanes do. VINDREL_NO_BUILD=1 runs the suites of a tree that is built
# already, without configuring or building it.
# Suites run two at a time where two or more CPUs are ours (much of a suite's time is spent
# waiting for a timer or a bound), on as many desktops as the tree's desktops.txt names: the
# long run keeps one to itself (tests/CMakeLists.txt). VINDREL_DESKTOPS=1 runs them one at a
# time, on one desktop.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
echo "tests: the $vindrel_arch build: $arch_reason"
export VINDREL_ARCH=$vindrel_arch
[ -n "${VINDREL_NO_BUILD:-}" ] || "$vindrel_root/scripts/build.sh"

VINDREL_BUILD=$(build_tree "$vindrel_arch")
if [ ! -f "$VINDREL_BUILD/CTestTestfile.cmake" ]; then
  step_failed "run the suites" 1 "$VINDREL_BUILD holds no built tests"
  exit 1
fi
VINDREL_BUILD=$(cd "$VINDREL_BUILD" && pwd)
tests=$VINDREL_BUILD
if [ -n "${VINDREL_RUN_DIR:-}" ]; then
  mkdir -p "$VINDREL_RUN_DIR"
  VINDREL_RUN_DIR=$(cd "$VINDREL_RUN_DIR" && pwd)
  export VINDREL_RUN_DIR
  # CTest writes its Testing/ beside the test file it is given: one that names the tree's
  # tests keeps it in this run's folder.
  echo "subdirs(\"$VINDREL_BUILD\")" >"$VINDREL_RUN_DIR/CTestTestfile.cmake"
  tests=$VINDREL_RUN_DIR
fi
desktops=${VINDREL_DESKTOPS:-$(($(nproc) >= 2 ? 2 : 1))}
case $desktops in
  1) opened=1 ;;
  2) if ! opened=$(cat "$VINDREL_BUILD/desktops.txt" 2>/dev/null); then
       step_failed "run the suites" 1 "$VINDREL_BUILD names no desktops (desktops.txt): build it again"
       exit 1
     fi ;;
  *) step_failed "run the suites" 2 "VINDREL_DESKTOPS must be 1 or 2, not '$desktops'"
     exit 2 ;;
esac
# Every error Wine prints: only a failed suite's output is shown, and there it may say why a
# session could not make windows. (The run command keeps to the loader's.)
export WINEDEBUG=${WINEDEBUG:--all,err+all}
. "$vindrel_root/scripts/wine-env.sh"
enter_test_desktop

# Each suite names its desktop and holds it through a CTest lock (tests/CMakeLists.txt);
# run-suite.sh reads the display and the prefix written here for it.
export VINDREL_DESKTOPS_DIR=$wine_run_dir/desktops
rm -rf "$VINDREL_DESKTOPS_DIR"
open_more_desktops "$opened" "$VINDREL_DESKTOPS_DIR" || exit 1
# In the background, so that a signal to this script ends CTest and the desktops at once
# (bash runs a trap only once the command in the foreground is done).
ctest --test-dir "$tests" --output-on-failure -j "$desktops" "$@" &
ctest_pid=$!
trap 'kill "$ctest_pid" 2>/dev/null; exit 130' INT TERM
wait "$ctest_pid"
