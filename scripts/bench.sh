#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine in a private Xvfb display and Wine prefix
# (the same set-up as the tests), printing one Markdown table. The exit status is non-zero
# when a run did not do its work, something crashed, its session (its Xvfb, its wineserver)
# ended during the run, or a like-for-like row's ratio was clearly above its bound
# (bench/Cases.h): each such row is named on a "bench: FAILED:" line.
# Arguments go to the bench: --calls N prints where a rebuild's and a sweep's time goes with
# N target windows, --startup runs the start-up rows and their phases alone, --memory [N]
# measures the memory of Vindrel and its floor instead (the last time after N rebuilds),
# --smoke runs every case briefly and judges no figure (what the test bench_smoke runs).
# The build is the one that the tests run here (i686 where this machine runs 32-bit programs,
# else x86_64; VINDREL_ARCH picks one outright), and the first line names it. The build tree
# is build/ (build-x64/) unless VINDREL_BUILD_DIR names another. Wine's processes run on one
# CPU with their Xvfb: VINDREL_BENCH_CPU if set, else the one idlest over one second.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
export VINDREL_ARCH=$vindrel_arch
VINDREL_BUILD=$(build_tree "$vindrel_arch")
echo "build: the $vindrel_arch build in $VINDREL_BUILD ($arch_reason)"
# The build's progress goes with the other messages, not into the figures.
VINDREL_BUILD_TARGETS=${VINDREL_BUILD_TARGETS:-vindrel_bench} "$vindrel_root/scripts/build.sh" >&2

# The CPU with the most idle time between two reads of /proc/stat, one second apart.
idlest_cpu() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$before") <(echo "$after") |
    awk -v allowed="$(taskset -pc $$ | sed 's/.*: //')" '
      BEGIN { n = split(allowed, parts, ","); for (i = 1; i <= n; i++) {
                if (split(parts[i], r, "-") == 2) { for (c = r[1]; c <= r[2]; c++) ok[c] = 1 }
                else ok[parts[i]] = 1 } }
      { cpu = substr($1, 4); half = NF / 2; idle = $(half + 5) - $5
        if ((cpu in ok) && (best == "" || idle > bestIdle)) { best = cpu; bestIdle = idle } }
      END { print best }'
}

. "$vindrel_root/scripts/wine-env.sh"
enter_test_desktop
# Every call to another process's window is a round trip through the wineserver, and making,
# painting and destroying windows are round trips to the X server. With the bench, its target
# process, the wineserver and Xvfb on one CPU they are switches on that CPU; spread over CPUs
# they are wake-ups across them, whose cost varies several-fold with whatever else the
# machine runs, and the ratios with it.
cpu=${VINDREL_BENCH_CPU:-$(idlest_cpu)}
taskset -pc "$cpu" "$xvfb_pid" >/dev/null
echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')), $(wine_run --version 2>/dev/null); Wine on CPU $cpu; $(date -u '+%Y-%m-%d %H:%M UTC')"
# The wineserver of the bench's prefix, once it runs; empty until then.
session_server() {
  local pid
  for pid in $(prefix_pids "$WINEPREFIX"); do
    case $(readlink "/proc/$pid/exe" 2>/dev/null) in */wineserver*) echo "$pid"; return ;; esac
  done
}

# The bench runs in the background, watched, so that the run ends when its session does: with
# its Xvfb gone it would go on failing every start until the time budgets ran out, and with
# its wineserver gone Wine's processes wait for ever. Its state is looked at every second.
# It leaves a mark at its end, as a suite does for its runner: a Wine process whose session is
# ended from outside can exit with status 0 in the middle of its run.
mark=$VINDREL_BUILD/bench-finished
rm -f "$mark"
export VINDREL_SUITE_MARK=$(windows_path "$mark")
taskset -c "$cpu" "$wine_loader" "$VINDREL_BUILD/bench/vindrel_bench.exe" "$@" &
bench_pid=$! server="" gone=""
while :; do
  sleep 1 &
  tick=$! status=0 ended=""
  wait -n -p ended "$bench_pid" "$xvfb_pid" "$tick" || status=$?
  if [ "$ended" != "$tick" ]; then
    kill "$tick" 2>/dev/null || true
    wait "$tick" 2>/dev/null || true
    break
  fi
  [ -n "$server" ] || server=$(session_server)
  if [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null; then
    gone="its wineserver (PID $server) ended during the run; the bench is ended"
    break
  fi
done
if [ "$ended" = "$bench_pid" ] && [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null; then
  gone="its wineserver (PID $server) ended during the run"
elif [ "$ended" = "$bench_pid" ] && [ ! -f "$mark" ]; then
  gone="the bench exited (status $status) before the end of its run"
fi
if [ "$ended" = "$xvfb_pid" ]; then
  # Already reaped: nothing to end on the way out.
  xvfb_pid=""
  gone="its Xvfb ended (exit status $status) during the run; the bench is ended"
fi
if [ -n "$gone" ]; then
  echo "bench: FAILED: $gone" >&2
  exit 1
fi
exit "$status"
