#!/usr/bin/env bash
# The runner's self-test: each way a run of a suite can end is a row of the table below, run
# through tests/support/run-suite.sh on a small GoogleTest program of its own (RunnerProbe.cpp,
# built with the test main), each with the verdict it must reach, what its output must say and
# the files its folder must and must not hold. Every run is made by a caller whose WINEPREFIX
# (with a Wine process of it running), HOME and DISPLAY (an Xvfb of this test's, logging every
# client) are set, and after each row that process must still run, that HOME hold nothing and
# that display have had no client. The rows copy the tree's template, and run side by side;
# beside them a template of this test's own is made by that caller too.
# Usage: runner-selftest.sh PROBE.EXE LOADER...  (VINDREL_BUILD names the tree)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
probe=$1
shift
loader=("$@")
runner=$vindrel_root/tests/support/run-suite.sh
# Background jobs in groups of their own, with SIGINT at its default, as a terminal's are.
set -m
# The rows' retries are this test's own, not suites of a lanes' run to name at its end.
unset VINDREL_RETRY_LOG

tree=$VINDREL_BUILD
work=$(mktemp -d "$tree/runner-selftest.XXXXXX")
caller_home=$work/callers-home caller_prefix=$work/callers-prefix runs=$work/runs
mkdir -p "$caller_home" "$caller_prefix"
. "$vindrel_root/scripts/wine-env.sh" || exit 1

# Rows run side by side, so what failed is gathered in a file.
note() { echo "runner-selftest: $*"; }
bad() {
  note "FAILED: $*"
  echo "$*" >>"$work/failures"
}

caller_xvfb="" caller_server="" spawned=() own_template_pid="" spawned_names=()
tidy() {
  trap '' INT TERM HUP PIPE
  # Rows still going (the test itself interrupted) end first, each runner tidying up after
  # its own run.
  local p pids=()
  for p in "${spawned[@]}" $own_template_pid; do pids+=($(process_tree "$p")); done
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM "${pids[@]}" 2>/dev/null
    for p in "${pids[@]}"; do wait_for_exit "$p" 20 || kill -KILL "$p" 2>/dev/null; done
  fi
  [ -z "$caller_server" ] || kill -KILL "$caller_server" 2>/dev/null
  kill_wine_session "$caller_prefix"
  [ -z "$caller_xvfb" ] || kill "$caller_xvfb" 2>/dev/null
  kill_wine_session "$work/bare-prefix"
  rm -rf "$work"
}
trap tidy EXIT
# A console gone (CTest killed) is no reason to leave the rest behind; whatever ended it is said.
for sig in INT TERM HUP PIPE; do
  # shellcheck disable=SC2064  # the signal's name, now
  trap "note 'ended by SIG$sig' 2>/dev/null; exit 1" "$sig"
done

# The caller's display, started as a suite's is but open to every client: each that connects
# to it is in its log. This test's own DISPLAY stays what it was.
had_display=${DISPLAY+yes} outer_display=${DISPLAY-}
start_xvfb "$work/callers-xvfb.log" "" -audit 4 || { note "the caller's Xvfb did not start"; exit 1; }
caller_xvfb=$xvfb_pid number=${DISPLAY#:}
if [ -n "$had_display" ]; then DISPLAY=$outer_display; else unset DISPLAY; fi
caller_env=(env HOME="$caller_home" WINEPREFIX="$caller_prefix" DISPLAY=":$number"
            XAUTHORITY="$caller_home/.Xauthority" XDG_CACHE_HOME= XDG_CONFIG_HOME= XDG_DATA_HOME=
            VINDREL_RUNS_DIR="$runs")
# The caller's own Wine process: a server of its prefix, kept running.
env -u DISPLAY HOME="$caller_home" WINEPREFIX="$caller_prefix" "$wine_server_program" -p
for _ in $(seq 50); do
  caller_server=$(prefix_pids "$caller_prefix" | head -n 1)
  [ -z "$caller_server" ] || break
  sleep 0.1
done
[ -n "$caller_server" ] || { note "the caller's wineserver did not start within 5 s"; exit 1; }

# What every row must leave the caller.
caller_untouched() {
  local row=$1
  kill -0 "$caller_server" 2>/dev/null || bad "$row: the caller's Wine process (its wineserver, $caller_server) was ended"
  [ -z "$(find "$caller_home" -mindepth 1 -print -quit)" ] ||
    bad "$row: files were written under the caller's HOME: $(find "$caller_home" -mindepth 1 | head -n 3 | paste -sd' ')"
  ! grep -q 'connected' "$work/callers-xvfb.log" ||
    bad "$row: a client connected to the caller's display: $(grep -m1 connected "$work/callers-xvfb.log")"
}

# A template of this test's own, made as the build and the fixture make one, by the caller,
# with a stand-in for Wine's loader and server that writes down the display, key and home
# that each of its commands was given (a real wineboot takes seconds; what it is given decides
# whether it opens the caller's display).
make_own_template() {
  local given=$work/own/given values
  mkdir -p "$work/own/bin"
  for program in wine wineserver; do
    printf '#!/bin/sh
echo "DISPLAY=${DISPLAY-} XAUTHORITY=${XAUTHORITY-} HOME=$HOME" >>"%s"
[ "$1" != --version ] || echo stand-in
' \
      "$given" >"$work/own/bin/$program"
    chmod +x "$work/own/bin/$program"
  done
  if "${caller_env[@]}" VINDREL_BUILD="$work/own" VINDREL_ARCH=i686 PATH="$work/own/bin:$PATH" timeout 60 \
       bash "$vindrel_root/tests/support/prefix-template.sh" >"$work/template.log" 2>&1; then
    values=$(grep -v "^DISPLAY= XAUTHORITY= HOME=$work/own/wine-home\$" "$given" | head -n 1)
    [ -s "$given" ] || bad "making a template: it ran no Wine command"
    [ -z "$values" ] || bad "making a template: a Wine command was given $values, not the tree's home and no display"
  else
    bad "making a template: it failed: $(tail -n 3 "$work/template.log" | paste -sd'|')"
  fi
  caller_untouched "making a template"
  note "making a template: done"
}
{ make_own_template; echo "$BASHPID" >>"$work/ended"; } &
own_template_pid=$!
spawned_names[$own_template_pid]="making a template"

# Waits up to SECONDS for FILE; true if it came.
wait_for_file() {
  local tries=$(($2 * 10))
  while [ ! -e "$1" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  [ -e "$1" ]
}

# The folders of runs of SUITE that are not in the list given (the folders before them).
new_folders() {
  comm -13 <(printf '%s\n' $2 | sort) <(ls -d "$runs/$1"/*/ 2>/dev/null | sed 's|/$||' | sort)
}
# The first of them to be made.
new_folder() {
  local d
  d=$(new_folders "$1" "$2")
  [ -z "$d" ] || ls -dtr $d | head -n 1
}

# The folder that the runner PID makes for SUITE, waited for up to 30 s (the runner makes it
# first of all, but on busy CPUs that can take a while), or nothing if it ended without one.
# Usage: folder_of_run PID SUITE BEFORE
folder_of_run() {
  local tries=300 dir
  while dir=$(new_folder "$2" "$3") && [ -z "$dir" ] && [ "$tries" -gt 0 ]; do
    kill -0 "$1" 2>/dev/null || { new_folder "$2" "$3"; return; }
    sleep 0.1
    tries=$((tries - 1))
  done
  echo "$dir"
}

# One row: run-suite.sh on the probe, ended as ACTION says, then its verdict and files checked.
#   row NAME WAY ACTION LIMIT STATUS SAYS HOLDS LACKS [VAR=VALUE...]
# WAY is the probe's VINDREL_PROBE; ACTION is none, environ (the Wine session's HOME and
# XAUTHORITY read, and that none of it holds the caller's descriptor 9, then the probe let
# go), kill (its program killed), session (wineserver -k of the run's own prefix), INT (to
# the runner's group) or TERM (to the runner alone), each once the probe is in its test and
# the runner's output has lost its reader;
# STATUS is 0 or "fail"; SAYS an extended regular expression the run's output.log must match;
# HOLDS and LACKS the files its folder must and must not hold. The runner runs what "command"
# holds, the probe under Wine unless a row says otherwise. Each row is a suite of its own
# (row_suite names a shared one), so that rows side by side never see each other's folders;
# "spawn row ..." runs one beside the rest, in a process group of its own (as a terminal's
# job), and sets the command back to the probe. A row is run once unless "retried=yes" comes
# before it: then it must have been run a second time after a fault of the platform, its first
# folder kept as a failure that says so, and the checks above are of its second folder.
row_suite="" retried=no
default_command=("${loader[@]}" "$probe")
command=("${default_command[@]}")
spawn() {
  (set -m; "$@"; echo "$BASHPID" >>"$work/ended") &
  spawned+=($!)
  case $1 in
    row) spawned_names[$!]="row $2" ;;
    beside) spawned_names[$!]="row $4" ;;
    *) spawned_names[$!]=$1 ;;
  esac
  command=("${default_command[@]}")
  retried=no
}

# A stand-in for Wine's loader that runs the real one, then dies by SIGSEGV, as Wine's loader
# now and then does as a process ends, for the first TIMES runs counted in COUNT.
# Usage: segv-loader COUNT TIMES LOADER...
segv_loader=$work/segv-loader
cat >"$segv_loader" <<'EOF2'
#!/usr/bin/env bash
count=$1 times=$2
shift 2
"$@"
status=$?
ran=$(cat "$count" 2>/dev/null || echo 0)
if [ "$ran" -lt "$times" ]; then
  echo $((ran + 1)) >"$count"
  kill -SEGV $$
fi
exit "$status"
EOF2
# A stand-in for Wine's loader whose first run meets a process of its session that could not
# start: Wine's line for it, then the probe's test failing for want of it. Later runs are plain.
# Usage: cannot-start-loader COUNT LOADER...
cannot_start_loader=$work/cannot-start-loader
cat >"$cannot_start_loader" <<'EOF2'
#!/usr/bin/env bash
count=$1
shift
if [ ! -e "$count" ]; then
  touch "$count"
  echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
  VINDREL_PROBE=fails exec "$@"
fi
exec "$@"
EOF2
row() {
  local name=$1 way=$2 action=$3 limit=$4 want=$5 says=$6 holds=$7 lacks=$8
  shift 8
  local suite=${row_suite:-$name}
  local before out=$work/$name.out status=0 pid reader="" dir f lock started=$SECONDS
  local folders first="" d
  before=$(ls -d "$runs/$suite"/*/ 2>/dev/null | sed 's|/$||')
  if [ "$action" = INT ] || [ "$action" = TERM ]; then
    mkfifo "$work/$name.fifo"
    cat "$work/$name.fifo" >"$out" &
    reader=$!
    "${caller_env[@]}" VINDREL_PROBE="$way" "$@" bash "$runner" "$suite" "$limit" "${command[@]}" \
      >"$work/$name.fifo" 2>&1 9>>"$work/callers-descriptor" &
  else
    "${caller_env[@]}" VINDREL_PROBE="$way" "$@" bash "$runner" "$suite" "$limit" "${command[@]}" \
      >"$out" 2>&1 9>>"$work/callers-descriptor" &
  fi
  pid=$!
  dir=$(folder_of_run "$pid" "$suite" "$before")
  if [ "$action" != none ]; then
    if ! wait_for_file "$dir/started" 120; then
      bad "$name: the probe did not start its test within 120 s"
    else
      case $action in
        kill)
          local p
          for p in $(prefix_pids "$dir/wineprefix"); do
            tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -qi runner_probe && kill -KILL "$p"
          done ;;
        environ)
          # What the session was given in place of the caller's home and display key.
          local p values
          for p in $(prefix_pids "$dir/wineprefix"); do
            values=$(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -E '^(HOME|XAUTHORITY)=' | sort | paste -sd' ')
            [ "$values" = "HOME=$tree/wine-home XAUTHORITY=$dir/xauthority" ] ||
              bad "$name: Wine process $p was given $values, not the tree's home and the run's key"
            # The runner's caller holds a descriptor (9) that the session must not.
            ! ls -l "/proc/$p/fd" 2>/dev/null | grep -q callers-descriptor ||
              bad "$name: Wine process $p holds a descriptor of the runner's caller"
          done
          touch "$dir/go" ;;
        session) WINEPREFIX="$dir/wineprefix" timeout 20 "$wine_server_program" -k ;;
        INT | TERM)
          kill "$reader"
          wait "$reader" 2>/dev/null
          if [ "$action" = INT ]; then kill -INT -- "-$pid"; else kill -TERM "$pid"; fi ;;
      esac
    fi
  fi
  if ! wait_for_exit "$pid" $((limit + 40)); then
    bad "$name: the runner had not ended $((limit + 40)) s after it started"
    kill -TERM "$pid"
    wait_for_exit "$pid" 20 || kill -KILL -- "-$pid"
  fi
  wait "$pid" || status=$?
  [ -z "$reader" ] || wait "$reader" 2>/dev/null
  if [ "$want" = 0 ] && [ "$status" -ne 0 ]; then bad "$name: the run failed (status $status); it should pass"; fi
  if [ "$want" != 0 ] && [ "$status" -eq 0 ]; then bad "$name: the run passed; it should fail"; fi
  # Run once, or twice for a row of a retry: the second folder is the one checked below.
  folders=$(new_folders "$suite" "$before")
  if [ -n "$dir" ] && [ "$retried" = yes ]; then
    first=$dir dir=""
    for d in $folders; do [ "$d" = "$first" ] || dir=$d; done
    if [ -z "$dir" ]; then
      bad "$name: the run was not run a second time; it ended: $(tail -n 2 "$first/output.log" | paste -sd'|')"
      dir=$first first=""
    else
      [ -f "$first/failed" ] && [ ! -e "$first/passed" ] || bad "$name: its first run, $first, is not kept as a failure"
      grep -q 'a fault of the platform, not of the suite: .*run once more in a fresh session' "$first/output.log" ||
        bad "$name: its first run's output.log does not say it is run once more: $(tail -n 2 "$first/output.log" | paste -sd'|')"
      grep -qF "its files: $first" "$dir/retried" 2>/dev/null || bad "$name: its second folder's retried does not name the first, $first"
      grep -qF "$suite (" "$runs/.retried/$BASHPID" 2>/dev/null ||
        bad "$name: the retry was not noted for the end of the run ($runs/.retried/$BASHPID)"
      grep -q "^run-suite: retried once after a fault of the platform, not of the suite: $suite (" \
        <(bash "$vindrel_root/tests/support/retried-suites.sh" "$runs") ||
        bad "$name: the end of the run does not name it as retried"
    fi
  elif [ "$(wc -w <<<"$folders")" -gt 1 ]; then
    # Wine's loader does die by a signal now and then on busy CPUs, whatever the row: a second
    # run is right only after a first that ended so, and the second is the row's.
    first=$(ls -dtr $folders | head -n 1)
    if grep -Eq '^a fault of the platform, not of the suite: .*ended with exit status 13[459] ' "$first/failed" 2>/dev/null; then
      note "$name: run a second time after a real fault of the platform: $(cat "$first/failed")"
      dir=$(ls -dtr $folders | tail -n 1)
    else
      bad "$name: it was run again, and should not be: $(cat "$first/failed" 2>/dev/null)"
    fi
  fi
  if [ -z "$dir" ] || [ ! -d "$dir" ]; then
    bad "$name: no folder of the run in $runs/$suite"
  else
    grep -Eq -- "$says" "$dir/output.log" || bad "$name: its output.log does not say /$says/; it ends: $(tail -n 3 "$dir/output.log" | paste -sd'|')"
    for f in $holds; do [ -e "$dir/$f" ] || bad "$name: its folder lacks $f"; done
    for f in $lacks; do [ ! -e "$dir/$f" ] || bad "$name: its folder holds $f"; done
    [ ! -d "$dir/wineprefix" ] || [ -z "$(find "$dir/wineprefix" -type f -links +1 -print -quit)" ] ||
      bad "$name: its kept prefix holds files of the template"
    if [ -d "$dir/wineprefix" ]; then
      lock=$(server_lock_name "$dir/wineprefix")
      ! compgen -G "${TMPDIR:-/tmp}/wine-*/$lock" >/dev/null || bad "$name: Wine's lock folder $lock of its prefix was left"
    fi
  fi
  # Found by any thread, as a process whose main thread has ended is.
  for d in $dir $first; do
    [ -z "$(environ_pids "VINDREL_SUITE_DIR=$d")" ] ||
      bad "$name: a process of the run outlived it: $(describe_processes $(environ_pids "VINDREL_SUITE_DIR=$d") | head -n 3 | paste -sd'|')"
  done
  if [ "$want" = 0 ]; then grep -Eq -- "$says" "$out" || bad "$name: its console output does not say /$says/"; fi
  caller_untouched "$name"
  note "$name: done (status $status, $((SECONDS - started)) s)"
}

ok='\[  PASSED  \] 2 tests'
kept='output.log xvfb.log failed'
#         name               probe      action   limit status  the output says                                            holds                      lacks
spawn row passes             pass       none     120    0       "$ok"                                                      "output.log xvfb.log gtest.xml finished passed" "failed wineprefix xauthority"
spawn row fails              fails      none     120    fail    'its tests failed: its program ended with exit status 1'   "$kept gtest.xml finished wineprefix/system.reg" "passed"
spawn row exits-0-no-mark    exits-0    none     120    fail    'did not finish: its program ended with exit status 0 before'  "$kept"                "passed finished"
spawn row mark-disagrees     disagrees  none     120    fail    'its tests ended with status 0, but its program ended with exit status 3'  "$kept finished" "passed"
spawn row program-killed     waits      kill     120    fail    'did not finish: its program ended with exit status 137 \(killed by signal 9\)'  "$kept" "passed finished"
spawn row session-ended      waits      session  120    fail    'did not finish: its program ended with exit status'       "$kept"                    "passed finished"
spawn row over-limit         waits      none     1     fail    'still running after its limit of 1 s'                     "$kept"                    "passed finished"
spawn row interrupted-INT    waits      INT      120    fail    'ended by SIGINT before its suite had finished'            "$kept"                    "passed finished"
spawn row interrupted-TERM   waits      TERM     120    fail    'ended by SIGTERM before its suite had finished'           "$kept"                    "passed finished"
spawn row environment        holds      environ  120    0       'runner-probe: to its standard error'                      "passed"                   "failed"
spawn row no-test-ran        pass       none     120    fail    'no test ran \(filter: NoSuch\.Case\)'                     "$kept finished"           "passed" GTEST_FILTER=NoSuch.Case
# (Wine's loader can die by SIGSEGV as it ends the process after the exception: never retried.)
spawn row faults-at-exit     faults-at-exit none 120    fail    'its tests ended with status 0, but its program ended with exit status (5|139 \(killed by signal 11\))$'  "$kept finished" "passed retried"
# Wine's loader killed by SIGSEGV as the probe ends: once, then a pass; twice, a failure.
command=(bash "$segv_loader" "$work/segv-once.count" 1 "${loader[@]}" "$probe") retried=yes
spawn row loader-segv-once   pass       none     120    0       'passed on its second run, after a fault of the platform in the first: Wine.s loader was killed by signal 11' "passed retried gtest.xml" "failed wineprefix"
command=(bash "$segv_loader" "$work/segv-twice.count" 2 "${loader[@]}" "$probe") retried=yes
spawn row loader-segv-twice  pass       none     120    fail    'killed by signal 11\) \(its second run, after a fault of the platform in the first: Wine.s loader was killed by signal 11' "$kept retried" "passed"
# A test that failed after Wine said a process of its session could not start: retried.
command=(bash "$cannot_start_loader" "$work/cannot-start.count" "${loader[@]}" "$probe") retried=yes
spawn row cannot-start-once  pass       none     120    0       'passed on its second run, after a fault of the platform in the first: a process of its Wine session could not start' "passed retried gtest.xml" "failed wineprefix"
command=(vindrel-no-such-wine-loader "$probe")
spawn row set-up-fails       pass       none     120    fail    'there is no Wine loader vindrel-no-such-wine-loader'      "output.log failed"        "passed wineprefix xvfb.log"
# Nothing the runner runs is given the caller's prefix.
command=(--plain bash -c 'echo "prefix:${WINEPREFIX:-}"')
spawn row plain-no-prefix    pass       none     120    0       '^prefix:$'                                                "output.log passed"        "failed xvfb.log"

# The folders a pass keeps: a failure's and a run's still going, never an older pass's. The
# older pass and the failure are folders made for the row, the run still going is real.
history() {
  local older=$runs/history/20000101-000000.pass failure=$runs/history/20000101-000001.fail
  local going going_pid before
  mkdir -p "$older" "$failure/wineprefix"
  touch "$older/passed" "$failure/failed" "$failure/wineprefix/system.reg"
  row_suite=history
  before=$(ls -d "$runs/history"/*/ | sed 's|/$||')
  "${caller_env[@]}" VINDREL_PROBE=waits bash "$runner" history 120 "${loader[@]}" "$probe" >"$work/going.out" 2>&1 &
  going_pid=$!
  going=$(folder_of_run "$going_pid" history "$before")
  wait_for_file "$going/started" 120 || bad "history: the run still going did not start its test within 120 s"
  row history-pass       pass       none     120    0       "$ok"                                                      "passed"                   "failed"
  [ ! -e "$older" ] || bad "history-pass: the older pass $older was kept"
  [ -f "$failure/wineprefix/system.reg" ] || bad "history-pass: the failure's folder and prefix $failure were deleted"
  [ -f "$going/wineprefix/system.reg" ] || bad "history-pass: the folder and prefix of the run still going, $going, were deleted"
  kill -TERM "$going_pid"
  wait_for_exit "$going_pid" 30 || bad "history: the run still going had not ended 30 s after TERM"
  wait "$going_pid" && bad "history: the run ended by TERM passed"
  [ -f "$going/failed" ] && [ ! -e "$going/passed" ] || bad "history: the run ended by TERM is not marked failed"
}
spawn history

# Only the last failures are kept, the newest by when they ended: of three older ones and this
# row's, the two newest.
pruning() {
  local when
  for when in 1000 2000 3000; do
    mkdir -p "$runs/pruned/20000101-00000$((when / 1000)).fail"
    touch -d "@$when" "$runs/pruned/20000101-00000$((when / 1000)).fail/failed"
  done
  row_suite=pruned
  row pruned-fail        fails      none     120    fail    'its tests failed'                                         "failed"                   "passed" VINDREL_KEPT_FAILURES=2
  [ ! -e "$runs/pruned/20000101-000001.fail" ] && [ ! -e "$runs/pruned/20000101-000002.fail" ] ||
    bad "pruned-fail: more failures were kept than the two asked for: $(ls "$runs/pruned" | paste -sd' ')"
  # (Unless the row was run twice, after a real fault of the platform: its two are the newest.)
  [ -d "$runs/pruned/20000101-000003.fail" ] || [ "$(ls "$runs/pruned" | grep -vc '^20000101-')" -gt 1 ] ||
    bad "pruned-fail: the newer failure 20000101-000003.fail was deleted"
}
spawn pruning

# --- What a run promises beyond its verdict ----------------------------------------------------
# Each row below is run by row() as the table's are, on a suite of its own, with a companion
# beside it that acts on the run from outside once the probe is in its test (the probe holds
# until "go" is in its folder).

# The runner of this test's run of SUITE (a suite of one row's own), not a subshell of it, and
# the Xvfb it started.
runner_of() {
  local p found=()
  for p in $(grep -lzxF -- "VINDREL_RUNS_DIR=$runs" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
    tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | grep -qxF -- "$runner" &&
      tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | grep -qxF -- "$1" && found+=("$p")
  done
  for p in "${found[@]}"; do
    [[ " ${found[*]} " == *" $(awk '/^PPid:/ { print $2 }' "/proc/$p/status" 2>/dev/null) "* ]] || { echo "$p"; return; }
  done
}
xvfb_of() {
  local p
  for p in $(cat "/proc/$1/task/"*/children 2>/dev/null); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" != Xvfb ] || { echo "$p"; return; }
  done
}

# Runs row ARGS... with FUNCTION DIR beside it, DIR the folder of the row's run once its probe
# is in its test. Usage: beside FUNCTION row NAME ARGS...
beside() {
  local action=$1 suite=$3 companion
  shift
  (
    tries=300 dir=""
    while [ -z "$dir" ] && [ "$tries" -gt 0 ]; do
      dir=$(ls -d "$runs/$suite"/*/ 2>/dev/null | sed 's|/$||' | head -n 1)
      [ -n "$dir" ] || sleep 0.1
      tries=$((tries - 1))
    done
    if [ -n "$dir" ] && wait_for_file "$dir/started" 120; then
      "$action" "$dir"
    else
      bad "$suite: no run of it had its probe in its test within 150 s"
    fi
  ) &
  companion=$!
  "$@"
  wait "$companion"
}

# The run's display refuses a client without the run's cookie, and takes one with it.
strangers_refused() {
  local dir=$1 display="" p
  for p in $(prefix_pids "$dir/wineprefix"); do
    display=$(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | sed -n 's/^DISPLAY=//p')
    [ -z "$display" ] || break
  done
  if [ -z "$display" ]; then
    bad "cookie: no Wine process of the run names its display"
  elif env HOME="$work/nobody" XAUTHORITY=/dev/null timeout 20 xdpyinfo -display "$display" >/dev/null 2>&1; then
    bad "cookie: a client without the run's cookie connected to its display $display"
  elif ! env HOME="$work/nobody" XAUTHORITY="$dir/xauthority" timeout 20 xdpyinfo -display "$display" >/dev/null 2>&1; then
    bad "cookie: a client with the run's cookie could not connect to its display $display"
  fi
  touch "$dir/go"
}
spawn beside strangers_refused row cookie holds none 120 0 "$ok" "passed" "failed wineprefix xauthority"

# A passed run's clean-up, once begun, runs to its end whatever signals come: its Xvfb is
# stopped, so the runner's request that it end stays pending for the 5 s the runner waits for
# it, and in those 5 s the runner is sent TERM twice.
# Whether a runner's suite (its timeout) still runs.
runs_its_suite() {
  local c
  for c in $(cat "/proc/$1/task/"*/children 2>/dev/null); do
    [ "$(cat "/proc/$c/comm" 2>/dev/null)" != timeout ] || return 0
  done
  return 1
}
tidy_up_signalled() {
  local dir=$1 xvfb="" run_pid tries=900 pending=""
  run_pid=$(runner_of tidy-up-signalled)
  [ -z "$run_pid" ] || xvfb=$(xvfb_of "$run_pid")
  if [ -z "$xvfb" ]; then
    bad "tidy-up-signalled: no runner of the run with an Xvfb was found"
    touch "$dir/go"
    return
  fi
  touch "$dir/go"
  # Stopped only once the probe has ended: a probe still drawing would wait on it until its
  # limit. (Should the runner have ended its Xvfb first, the row is the plain pass.)
  while [ "$tries" -gt 0 ] && runs_its_suite "$run_pid"; do
    sleep 0.05
    tries=$((tries - 1))
  done
  kill -STOP "$xvfb" 2>/dev/null
  while [ "$tries" -gt 0 ]; do
    pending=$(awk '/^ShdPnd:/ { print $2 }' "/proc/$xvfb/status" 2>/dev/null)
    [ -z "$pending" ] || [ $((0x$pending & 0x4000)) -eq 0 ] || break
    sleep 0.05
    tries=$((tries - 1))
  done
  if [ "$tries" -eq 0 ]; then
    bad "tidy-up-signalled: the runner had not asked its Xvfb to end 45 s after the probe was let go"
  else
    kill -TERM "$run_pid"
    sleep 0.5
    kill -TERM "$run_pid"
  fi
  wait_for_exit "$run_pid" 30 || true
  # Whatever the runner did, its Xvfb is not left stopped.
  kill -CONT "$xvfb" 2>/dev/null
}
spawn beside tidy_up_signalled row tidy-up-signalled holds none 120 0 "$ok" "passed" "failed wineprefix xauthority"

# A failed run keeps none of the template's files, also once the template is made again during
# the run: a file of its copy is then its own, but as old as the template. The companion does
# to some files of the copy what making the template again does, then ends the run.
template_made_again() {
  local dir=$1 f run_pid
  while IFS= read -r f; do
    cp -p "$f" "$f.copy" && mv "$f.copy" "$f" && echo "$f" >>"$work/template-made-again.files"
  done < <(find "$dir/wineprefix/drive_c" -type f -links +1 -size -64k | head -n 20)
  [ -s "$work/template-made-again.files" ] || bad "template-made-again: no file of the run's copy was linked to the template"
  run_pid=$(runner_of template-made-again)
  [ -n "$run_pid" ] && kill -TERM "$run_pid" || bad "template-made-again: no runner of the run was found"
}
template_again() {
  beside template_made_again row template-made-again holds none 120 fail 'ended by SIGTERM before its suite had finished' "$kept wineprefix/system.reg" "passed"
  local f kept_files=()
  while IFS= read -r f; do [ ! -e "$f" ] || kept_files+=("$f"); done <"$work/template-made-again.files"
  [ ${#kept_files[@]} -eq 0 ] ||
    bad "template-made-again: the failed run kept ${#kept_files[@]} files of the template made again, ${kept_files[0]} the first"
}
spawn template_again

# The default number of failures kept, unset as a user leaves it: of six older ones and this
# row's, the five newest.
pruning_default() {
  local when
  unset VINDREL_KEPT_FAILURES
  for when in 1 2 3 4 5 6; do
    mkdir -p "$runs/pruned-default/20000101-00000$when.fail"
    touch -d "@${when}000" "$runs/pruned-default/20000101-00000$when.fail/failed"
  done
  row_suite=pruned-default
  row pruned-default     fails      none     120    fail    'its tests failed'                                         "failed"                   "passed"
  [ ! -e "$runs/pruned-default/20000101-000001.fail" ] && [ ! -e "$runs/pruned-default/20000101-000002.fail" ] ||
    bad "pruned-default: with VINDREL_KEPT_FAILURES unset, more failures were kept than five: $(ls "$runs/pruned-default" | paste -sd' ')"
  for when in 3 4 5 6; do
    [ -d "$runs/pruned-default/20000101-00000$when.fail" ] ||
      bad "pruned-default: with VINDREL_KEPT_FAILURES unset, the newer failure 20000101-00000$when.fail was deleted"
  done
}
spawn pruning_default

# The probe run bare, as the native Windows build runs a suite: a failing case fails it.
if copy_prefix_template "$work/bare-prefix"; then
  status=0
  env -u DISPLAY WINEPREFIX="$work/bare-prefix" HOME="$work/wine-home" VINDREL_PROBE=fails \
    timeout 60 "${loader[@]}" "$probe" >"$work/bare.out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    bad "bare: the probe with a failing case, run without the runner, ended with status $status; it should fail"
  fi
  note "bare: done (status $status)"
else
  bad "bare: the template could not be copied"
fi
caller_untouched bare

# Each row and the template have bounds of their own. Each is waited for by itself, and each
# must have said it ended: a row still going would print its failure after the verdict. Once
# waited for, their PIDs are free for another process (of a self-test beside this one, say),
# which tidy must not end.
# (A wait can return before its job has ended, on a trapped signal: each job's own word that
# it ended is waited for too, within the rows' bounds.)
for p in "$own_template_pid" "${spawned[@]}"; do
  wait "$p"
  tries=3000
  until grep -qx "$p" "$work/ended" 2>/dev/null || [ "$tries" -eq 0 ] || ! kill -0 "$p" 2>/dev/null; do
    sleep 0.1
    tries=$((tries - 1))
  done
  wait "$p" 2>/dev/null
done
for p in "$own_template_pid" "${spawned[@]}"; do
  grep -qx "$p" "$work/ended" 2>/dev/null || bad "the self-test came to its end before this had ended: ${spawned_names[$p]}"
done
spawned=() own_template_pid=""
if [ -s "$work/failures" ]; then
  note "the runner failed its self-test"
  exit 1
fi
note "every row held"
