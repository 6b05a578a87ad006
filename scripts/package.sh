#!/usr/bin/env bash
# Makes the release: builds only the program and packs vindrel-<version>-win32.zip (the
# program, its guide and its license) with SHA256SUMS beside it, in build/package/ (under
# VINDREL_BUILD_DIR when that names another build tree), and prints where they are.
# Every clean build of one commit gives the same bytes: the time stamps inside are
# SOURCE_DATE_EPOCH, which is the time of the last commit unless it is set.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The release is the i686 program, whatever build this machine tests.
build=$(build_tree i686)
VINDREL_ARCH=i686 VINDREL_SETUP=build VINDREL_BUILD_TARGETS=vindrel "$vindrel_root/scripts/build.sh" >/dev/null

out="$build/package"
rm -rf "$out"
# The zip records each file's owner: packed as root, whoever builds, it is the same bytes.
owner=()
[ "$(id -u)" -eq 0 ] || owner=(fakeroot)
"${owner[@]}" cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
zip=$(cd "$out" && ls vindrel-*-win32.zip)
(cd "$out" && sha256sum "$zip" >SHA256SUMS)

echo "package: $out/$zip"
echo "package: $out/SHA256SUMS"
(cd "$out" && cat SHA256SUMS)
