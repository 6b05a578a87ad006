#!/usr/bin/env bash
# A stress check, not run by CI: many Wine sessions starting and ending at once on two busy
# CPUs, where faults of Wine and X show that a run alone almost never meets. Each round runs
# the runner's self-test several times at once, then the quick check (every suite but the
# long ones) twice at once, all on the same two CPUs, in the tree that scripts/test.sh
# builds. At the end it prints each failure with its cause (a suite's verdict from its run's
# folder, the self-test's failed rows), each suite that was run a second time after a fault
# of the platform and why, and the processes of the tree's Wine sessions still running, found
# by any thread; it exits non-zero on any failure or process left.
# Usage: scripts/stress.sh [ROUNDS]   (3 unless given)
#   VINDREL_STRESS_CPUS     the two CPUs (taskset's list); the last two this process may use
#   VINDREL_STRESS_SELFTESTS  how many self-tests at once, 4 unless set
#   VINDREL_NO_BUILD        set: the tree as it is built
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rounds=${1:-3}
selftests=${VINDREL_STRESS_SELFTESTS:-4}
choose_arch
export VINDREL_ARCH=$vindrel_arch
build=$(build_tree "$vindrel_arch")
[ -n "${VINDREL_NO_BUILD:-}" ] || "$vindrel_root/scripts/build.sh"

# Every CPU this process may use, one a line, from the kernel's list ("0-3,8,10-11").
allowed_cpus() {
  local part
  for part in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
cpus=${VINDREL_STRESS_CPUS:-$(allowed_cpus | tail -n 2 | paste -sd, -)}

work=$(mktemp -d "$build/stress.XXXXXX")
stamp=$work/started
touch "$stamp"
pids=()
tidy() {
  trap '' INT TERM HUP
  local p
  for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait_for_exit "$p" 60 || kill -KILL -- "-$p" 2>/dev/null || true; done
}
trap tidy EXIT
trap 'exit 130' INT TERM HUP

used_mb() { free -m | awk 'NR == 2 { print $3 }'; }
session_pids() { { grep -lzF "WINEPREFIX=$build/" /proc/[0-9]*/task/[0-9]*/environ 2>/dev/null || true; } | cut -d/ -f3 | sort -un; }
left_before=$(session_pids | wc -l)
mb_before=$(used_mb)
echo "stress: $rounds rounds on CPUs $cpus in $build: $selftests runner self-tests at once, then the quick check twice at once"

# Runs CTest on the two CPUs, in a process group of its own, its JUnit in the work folder.
# Usage: run_ctest NAME ARG...
run_ctest() {
  local name=$1
  shift
  set -m
  taskset -c "$cpus" ctest --test-dir "$build" --output-on-failure --output-junit "$work/$name.xml" "$@" \
    >"$work/$name.log" 2>&1 &
  set +m
  pids+=($!)
}
# Waits for the runs started since the last wait; each failed one is counted.
runs=0 failed_runs=0
wait_runs() {
  local p
  for p in "${pids[@]}"; do
    runs=$((runs + 1))
    wait "$p" || failed_runs=$((failed_runs + 1))
  done
  pids=()
}

start=$SECONDS
for round in $(seq "$rounds"); do
  for k in $(seq "$selftests"); do run_ctest "r$round-selftest$k" -R '^runner_selftest$' --no-tests=error; done
  wait_runs
  for k in 1 2; do run_ctest "r$round-quick$k" -LE long --no-tests=error; done
  wait_runs
  echo "stress: round $round done ($((SECONDS - start)) s)"
done

# Each failure, then its cause: a suite's verdict is the "failed" mark of its run's folder (a
# first run kept after a fault of the platform is named with its retry); a self-test's, its
# failed rows in the JUnit reports.
echo "stress: $failed_runs of $runs CTest runs failed, in $((SECONDS - start)) s"
failures=0
# Each failed test, from the runs' JUnit reports.
for report in "$work"/*.xml; do
  [ -e "$report" ] || continue
  while IFS= read -r test; do
    failures=$((failures + 1))
    echo "stress: FAILED in ${report##*/}: $test"
  done < <(sed -n 's/.*<testcase name="\([^"]*\)".* status="fail".*/\1/p' "$report")
done
while IFS= read -r mark; do
  [ -n "$mark" ] || continue
  # A first run that was run again is told by its second run, below.
  ! grep -q '^a fault of the platform, not of the suite' "$mark" || continue
  suite=${mark%/*/failed}
  echo "stress:   ${suite##*/}: $(head -n 1 "$mark")"
done < <(find "$build/test-runs" -name failed -newer "$stamp" 2>/dev/null | sort)
while IFS= read -r line; do
  echo "stress:   runner_selftest: ${line#*FAILED: }"
done < <(grep -h 'runner-selftest: FAILED: ' "$work"/*.xml 2>/dev/null || true)
while IFS= read -r retried; do
  [ -n "$retried" ] || continue
  suite=${retried%/*/retried}
  echo "stress: retried ${suite##*/}: $(head -n 1 "$retried")"
done < <(find "$build/test-runs" -name retried -newer "$stamp" 2>/dev/null | sort)

# What the runs left: processes of the tree's Wine sessions, and the memory they hold.
sleep 2
left=$(session_pids | wc -l)
echo "stress: processes of the tree's Wine sessions: $left_before before, $left after; memory used: $mb_before MB before, $(used_mb) MB after"
if [ "$left" -gt "$left_before" ]; then
  # shellcheck disable=SC2046  # one PID a word
  describe_processes $(session_pids) | head -n 20
fi
if [ "$failed_runs" -gt 0 ] || [ "$failures" -gt 0 ] || [ "$left" -gt "$left_before" ]; then
  echo "stress: FAILED (the CTest runs' outputs are in $work)"
  exit 1
fi
rm -rf "$work"
echo "stress: every run passed and left nothing running"
