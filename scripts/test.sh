#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine in a private Xvfb display and Wine prefix.
# Extra arguments go to CTest (for example -R framework or -V). The build is the i686 one
# where this machine runs 32-bit programs, else the x86_64 test build; VINDREL_ARCH (i686 or
# x86_64) picks one outright. The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR
# names another.
# What a run writes (the Wine prefix, Xvfb's log, CTest's Testing/, the release zip's check)
# goes to VINDREL_RUN_DIR when it is set, else into the build tree: so several runs can share
# one tree, as scripts/lanes.sh does. VINDREL_NO_BUILD=1 runs the suites of a tree that is
# built already, without configuring or building it.
# Suites run two at a time, each on a desktop of its own, where two or more CPUs are ours
# (much of a suite's time is spent waiting for a timer or a bound); VINDREL_DESKTOPS sets how
# many run at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/arch.sh"
. "$root/scripts/steps.sh"
choose_arch "$root"
echo "tests: the $vindrel_arch build: $arch_reason"
export VINDREL_ARCH=$vindrel_arch
[ -n "${VINDREL_NO_BUILD:-}" ] || "$root/scripts/build.sh"

VINDREL_BUILD=${VINDREL_BUILD_DIR:-$root/$(arch_build_tree "$vindrel_arch")}
if [ ! -f "$VINDREL_BUILD/CTestTestfile.cmake" ]; then
  step_failed "run the suites" 1 "$VINDREL_BUILD holds no built tests"
  exit 1
fi
VINDREL_BUILD=$(cd "$VINDREL_BUILD" && pwd)
tests=$VINDREL_BUILD
if [ -n "${VINDREL_RUN_DIR:-}" ]; then
  mkdir -p "$VINDREL_RUN_DIR"
  export VINDREL_RUN_DIR=$(cd "$VINDREL_RUN_DIR" && pwd)
  # CTest writes its Testing/ beside the test file it is given: one that names the tree's
  # tests keeps it in this run's folder.
  echo "subdirs(\"$VINDREL_BUILD\")" >"$VINDREL_RUN_DIR/CTestTestfile.cmake"
  tests=$VINDREL_RUN_DIR
fi
. "$root/scripts/wine-env.sh"
enter_test_desktop

desktops=${VINDREL_DESKTOPS:-$(($(nproc) >= 2 ? 2 : 1))}
if ! [[ $desktops =~ ^[1-9][0-9]*$ ]]; then
  step_failed "run the suites" 2 "VINDREL_DESKTOPS must be a whole number from 1, not '$desktops'"
  exit 2
fi
# run-suite.sh puts each suite on a desktop that no other suite holds, from those written here.
export VINDREL_DESKTOPS_DIR=$wine_run_dir/desktops
rm -rf "$VINDREL_DESKTOPS_DIR"
open_more_desktops "$desktops" "$VINDREL_DESKTOPS_DIR" || exit 1
ctest --test-dir "$tests" --output-on-failure -j "$desktops" "$@"
