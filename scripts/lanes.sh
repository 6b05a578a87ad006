#!/usr/bin/env bash
# Runs the suites in lanes, side by side: every lane that CI runs on this machine, or those
# named (the table of lanes is in lanes/CMakeLists.txt). This configures lanes/ into
# build-lanes/, prints what the run holds, and runs it with CTest, which prints a line as each
# build, the Debian 13 root and each suite starts and ends, a failed one's output as it ends,
# and its summary last. A lane this machine cannot run has its suites skipped, with the reason.
# Exits non-zero if any test failed.
# Usage: scripts/lanes.sh [LANE...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
probe_32bit
echo "lanes: probe: $probe_reason"
# Once, before the lanes start side by side; bubblewrap enters the Debian 13 root.
step "install the packages" "$vindrel_root/scripts/setup.sh"
step "install bubblewrap" install_packages bubblewrap
lanes_dir=$vindrel_root/build-lanes
chosen=$(IFS=';'; echo "$*")
quiet_step "configure the lanes" cmake -S "$vindrel_root/lanes" -B "$lanes_dir" \
  -DVINDREL_LANES="$chosen" -DVINDREL_RUNS_32BIT="$probe_runs_32bit" \
  -DVINDREL_32BIT_REASON="$probe_reason" -DVINDREL_CPUS="$(nproc)"
cat "$lanes_dir/run.txt"
# How many suites run at once is bound by the lanes' slots (CTest's resources, in the
# resources.json that the configure wrote), not by the job count: the builds and the root are
# only a few tests more.
exec ctest --test-dir "$lanes_dir" \
  --output-on-failure --output-junit "$lanes_dir/junit.xml" --parallel 64
