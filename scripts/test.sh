#!/usr/bin/env bash
# Sets up, builds and runs every test: CTest in the build tree, where each suite runs on an
# Xvfb and in a Wine prefix of its own (tests/support/run-suite.sh). Extra arguments go to
# CTest (for example -R framework, -LE long, -V or -j 4). The build is the i686 one where this
# machine runs 32-bit programs, else the x86_64 test build; VINDREL_ARCH (i686 or x86_64) picks
# one outright. The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR names another;
# VINDREL_NO_BUILD=1 runs the suites of a tree that is built already.
# CTest runs with the build's test preset (CMakePresets.json: a failed suite's output, JUnit,
# two suites at a time, and a run that selects no test fails), one at a time where only one
# CPU is ours. Each run's files are in the
# tree's test-runs/, a folder for each suite's run, and CTest's JUnit report of the run beside
# them (test-runs/junit.xml), written as the run ends.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
echo "tests: the $vindrel_arch build: $arch_reason"
export VINDREL_ARCH=$vindrel_arch
build=$(build_tree "$vindrel_arch")
# The last run's report goes before the build, so that this run, however it ends, leaves none
# that it did not write (CTest itself removes it too as it starts: CTestCustom.cmake).
rm -f "$build/test-runs/junit.xml"
[ -n "${VINDREL_NO_BUILD:-}" ] || "$vindrel_root/scripts/build.sh"

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  step_failed "run the suites" 1 "$build holds no built tests"
  exit 1
fi
jobs=()
[ "$(nproc)" -ge 2 ] || jobs=(-j 1)
if [ -z "${VINDREL_BUILD_DIR:-}" ]; then
  cd "$vindrel_root"
  exec ctest --preset "$(arch_preset "$vindrel_arch")" "${jobs[@]}" "$@"
fi
# A preset names its own tree: another tree is given the preset's options here.
exec ctest --test-dir "$build" --output-on-failure --output-junit test-runs/junit.xml -j 2 \
  --no-tests=error "${jobs[@]}" "$@"
