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
ctest --test-dir "$tests" --output-on-failure "$@"
