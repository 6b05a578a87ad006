#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything.
# VINDREL_ARCH picks the build: i686 (the default; the program that ships) or x86_64 (the
# test build for machines that run no 32-bit code, which makes the i686 program beside it).
# The build tree is build/ (build-x64/) unless VINDREL_BUILD_DIR names another;
# VINDREL_BUILD_TARGETS (space-separated) builds only those targets. VINDREL_PRODUCT_TREE
# names an i686 tree, built by the caller, whose program the x86_64 build checks instead of
# making its own (the lanes give it when their run builds one).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
arch=${VINDREL_ARCH:-i686}
case $arch in
  i686 | x86_64) ;;
  *) echo "build: VINDREL_ARCH must be i686 or x86_64, not '$arch'" >&2; exit 2 ;;
esac
build=$(build_tree "$arch")
step "install the packages" "$vindrel_root/scripts/setup.sh"
# One build of a tree at a time: a second run on the same tree (a lane beside a test run)
# waits for the first rather than running the build tool in the same folder at once. The
# lanes' bound of a build (lanes/CMakeLists.txt) is this wait and 15 minutes more, so a lane's
# build that waits too long fails here, saying so.
build_lock_wait=900
mkdir -p "$build"
exec {tree_lock}>"$build/.vindrel-build.lock"
if ! flock -w "$build_lock_wait" "$tree_lock"; then
  step_failed "build the $arch build" 1 "another build of $build held its lock for $build_lock_wait s"
  exit 1
fi
# Always given, empty too: a tree configured once with another's program must not keep it.
product=()
[ "$arch" = i686 ] || product=(-DVINDREL_PRODUCT_TREE="${VINDREL_PRODUCT_TREE:-}")
quiet_step "configure the $arch build" \
  cmake --preset "$(arch_preset "$arch")" -S "$vindrel_root" -B "$build" "${product[@]}"
targets=()
for t in ${VINDREL_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
step "build the $arch build" cmake --build "$build" "${targets[@]}"
