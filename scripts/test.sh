#!/usr/bin/env bash
# Sets up, builds and runs every test: CTest in the build tree, where each suite runs on an
# Xvfb and in a Wine prefix of its own (tests/support/run-suite.sh). Extra arguments go to
# CTest (for example -R framework, -LE long, -V or -j 4). The build is the i686 one where this
# machine runs 32-bit programs, else the x86_64 test build; VINDREL_ARCH (i686 or x86_64) picks
# one outright. The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR names another;
# VINDREL_NO_BUILD=1 runs the suites of a tree that is built already.
# Suites run two at a time where two or more CPUs are ours: much of a suite's time is spent
# waiting for a timer or a bound. Each run's files are in the tree's test-runs/, a folder for
# each suite's run, and CTest's JUnit report of the run beside them (test-runs/junit.xml).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
echo "tests: the $vindrel_arch build: $arch_reason"
export VINDREL_ARCH=$vindrel_arch
[ -n "${VINDREL_NO_BUILD:-}" ] || "$vindrel_root/scripts/build.sh"

build=$(build_tree "$vindrel_arch")
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  step_failed "run the suites" 1 "$build holds no built tests"
  exit 1
fi
build=$(cd "$build" && pwd)
mkdir -p "$build/test-runs"
exec ctest --test-dir "$build" --output-on-failure --output-junit "$build/test-runs/junit.xml" \
  -j "$(($(nproc) >= 2 ? 2 : 1))" "$@"
