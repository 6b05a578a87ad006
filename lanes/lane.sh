#!/usr/bin/env bash
# What each test of the lanes runs (lanes/CMakeLists.txt):
#   lane.sh root                                  make the Debian 13 root, or see that it is current
#   lane.sh build SYSTEM ARCH TREE [PRODUCT]      build a tree here or in the root (PRODUCT: the
#                                                 i686 tree whose program an x86_64 tree checks)
#   lane.sh suite LANE SYSTEM DPI TREE SUITE      run one suite of the tree, through its CTest
#   lane.sh skip REASON                           say why a lane is not run here, and skip
# Trees are named relative to the clone. What a lane's suite writes is kept in
# build-lanes/LANE/SUITE/: its CTest's Testing/, and a folder for each run of it (its output,
# Xvfb's log, and a failed run's Wine prefix).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
lanes_dir=${VINDREL_LANES_DIR:-$vindrel_root/build-lanes}
lanes_rel=${lanes_dir#"$vindrel_root/"}

# --- The Debian 13 root ---------------------------------------------------------------------

release=trixie
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vindrel
rootfs=$cache/debian13-root
# Held shared by every test while it is in the root, and exclusive while the root is made, so
# that another clone's lanes never remake it under a test. Each wait for it is bounded: to
# make the root anew, 50 minutes for another run's tests to leave it; to enter it, 4 minutes
# for another run to finish making it (1 to 2 here). lanes/CMakeLists.txt reads both, and
# gives the root's test and each test in the root its wait on top of the time for what it runs.
root_lock=$cache/debian13-root.lock
root_lock_make_wait=3000
root_lock_enter_wait=240
# Inside the root the clone is here.
inner_clone=/vindrel

# What this machine can use, whatever VINDREL_NO_32BIT says: one root serves both paths.
root_packages() {
  env -u VINDREL_NO_32BIT VINDREL_SETUP=all "$vindrel_root/scripts/setup.sh" --list
}

# Everything that decides what the root holds: when any of it changes, the root is made again.
root_recipe() {
  echo "mmdebstrap --variant=apt --architectures=amd64,i386 $release"
  root_packages
}

root_is_stale() {
  [ "$(cat "$rootfs.stamp" 2>/dev/null)" != "$1" ] || [ ! -x "$rootfs/usr/bin/wine" ]
}

make_root() {
  local hash=$1 new=$rootfs.new start=$SECONDS
  # A test cannot ask for a password: sudo must be able to go on without one.
  if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
    step_failed "make the Debian 13 root" 1 "it needs root: run sudo -v first, or run the lanes as root"
    return 1
  fi
  step "install mmdebstrap" install_packages mmdebstrap debian-archive-keyring || return 1
  echo "lanes: making the Debian 13 root in $rootfs (a few minutes, once)"
  # Mounts of a root live only in the namespaces of the tests inside it, never in this one, so
  # nothing below these folders is anyone's /dev or clone; --one-file-system keeps it so.
  as_root rm -rf --one-file-system "$new"
  if ! as_root mmdebstrap --variant=apt --architectures=amd64,i386 \
      --include="$(root_packages | paste -sd, -)" "$release" "$new"; then
    as_root rm -rf --one-file-system "$new"
    step_failed "make the Debian 13 root" 1 "mmdebstrap could not make it (is the Debian archive reachable?)"
    return 1
  fi
  as_root rm -rf --one-file-system "$rootfs" "$rootfs.stamp" || return 1
  as_root mv "$new" "$rootfs" || return 1
  echo "$hash" | as_root tee "$rootfs.stamp" >/dev/null || return 1
  echo "lanes: the Debian 13 root took $((SECONDS - start)) s to make"
}

ready_root() {
  local hash lock
  hash=$(root_recipe | sha256sum | cut -d' ' -f1)
  mkdir -p "$cache"
  if root_is_stale "$hash"; then
    exec {lock}>"$root_lock"
    if ! flock -x -n "$lock"; then
      echo "lanes: waiting for other runs to leave the Debian 13 root, to make it anew"
      if ! flock -x -w "$root_lock_make_wait" "$lock"; then
        step_failed "make the Debian 13 root" 1 "other runs still held its lock $root_lock after $root_lock_make_wait s"
        return 1
      fi
    fi
    if root_is_stale "$hash"; then make_root "$hash" || return 1; fi
  fi
  echo "lanes: Debian 13 root $rootfs ($(cat "$rootfs/etc/debian_version"))"
}

# Runs this script's own command inside the root, with the clone at /vindrel, a /proc, /dev and
# /tmp of its own and the host's /sys, in a PID namespace that ends with it. The environment is
# only what is set here: the root's Wine 10 crashes (free(): invalid pointer) whenever TMPDIR
# is set, and nothing of this machine's set-up belongs in there.
# Usage: in_root COMMAND [ARG...]
in_root() {
  if [ "$lanes_rel" = "$lanes_dir" ]; then
    step_failed "enter the Debian 13 root" 1 "the lanes' folder $lanes_dir is not inside the clone"
    return 1
  fi
  local home=/root
  if [ "$(id -u)" -ne 0 ]; then
    home=$inner_clone/$lanes_rel/home
    mkdir -p "$lanes_dir/home"
  fi
  local env=(--setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin --setenv HOME "$home"
             --setenv LANG C.UTF-8 --setenv VINDREL_LANES_DIR "$inner_clone/$lanes_rel")
  # The root has no git to read the last commit's time, which the build stamps the program
  # with: it is given the one read here, so that its build makes the same bytes.
  local epoch=${SOURCE_DATE_EPOCH:-$(git -C "$vindrel_root" log -1 --format=%ct 2>/dev/null || true)}
  [ -z "$epoch" ] || env+=(--setenv SOURCE_DATE_EPOCH "$epoch")
  local name
  for name in WINEDEBUG GTEST_FILTER CMAKE_BUILD_PARALLEL_LEVEL VINDREL_LANE_ENVIRONMENT; do
    [ -z "${!name:-}" ] || env+=(--setenv "$name" "${!name}")
  done
  local lock
  exec {lock}<>"$root_lock"
  if ! flock -s -w "$root_lock_enter_wait" "$lock"; then
    step_failed "enter the Debian 13 root" 1 "the root was still being made (its lock $root_lock held) after $root_lock_enter_wait s"
    return 1
  fi
  bwrap --bind "$rootfs" / --bind "$vindrel_root" "$inner_clone" \
    --proc /proc --dev /dev --ro-bind /sys /sys --tmpfs /tmp \
    --unshare-pid --die-with-parent --clearenv "${env[@]}" --chdir "$inner_clone" \
    bash "$inner_clone/lanes/lane.sh" "$@"
}

# --- What the tests run ---------------------------------------------------------------------

# What a lane builds and runs with, for its output.
toolchain() {
  local loader=wine compiler=i686-w64-mingw32-g++-posix
  if [ "$1" = x86_64 ]; then
    loader=/usr/lib/wine/wine64 compiler=x86_64-w64-mingw32-g++-posix
  fi
  echo "lanes: the $1 build; $(. /etc/os-release && echo "$PRETTY_NAME"), $("$loader" --version 2>/dev/null)," \
    "$("$compiler" --version 2>/dev/null | head -n 1)"
}

# Usage: build_here ARCH TREE [PRODUCT]
build_here() {
  toolchain "$1"
  VINDREL_ARCH=$1 VINDREL_BUILD_DIR=$vindrel_root/$2 VINDREL_PRODUCT_TREE=${3:+$vindrel_root/$3} \
    exec "$vindrel_root/scripts/build.sh"
}

# Runs one suite through the tree's own CTest, which makes the tree's Wine prefix first if it
# is not there, at the lane's resolution. CTest writes its Testing/ beside the test file it is
# given: one that names the tree's tests keeps it in the suite's folder, out of the tree that
# other lanes and runs share. A suite name that the tree does not hold fails (no test found),
# never passes. Verbose, so that the suite's whole output is the lane test's: the lanes' CTest
# shows it for a failure, or with -V. The suite checks VINDREL_LANE_ENVIRONMENT, the lane's
# row, against the screen and Wine it finds (tests/support/RunEnvironment.cpp). A suite run
# again after a fault of the platform is noted in the lane's retried.txt, for the run's end.
# Usage: suite_here LANE DPI TREE SUITE (the lane's folder relative to the clone, or absolute
# where the lanes' folder is outside it)
suite_here() {
  local lane=$1
  [ "${lane#/}" != "$lane" ] || lane=$vindrel_root/$lane
  local here=$lane/$4
  mkdir -p "$here"
  echo "subdirs(\"$vindrel_root/$3\")" >"$here/CTestTestfile.cmake"
  VINDREL_DPI=$2 VINDREL_RUNS_DIR=$lane VINDREL_RETRY_LOG=$lane/retried.txt \
    exec ctest --test-dir "$here" -R "^$4\$" --no-tests=error -V
}

# Runs a command here, or in the root for the Debian 13 system.
# Usage: on SYSTEM COMMAND [ARG...]
on() {
  local system=$1
  shift
  if [ "$system" = debian13 ]; then
    in_root "$@"
  else
    "$@"
  fi
}

command=$1
shift
case $command in
  root)
    ready_root ;;
  build)
    [ "$1" != debian13 ] || echo "lanes: in the Debian 13 root $rootfs"
    on "$1" build_here "$2" "$3" "${4:-}" ;;
  build_here)
    build_here "$@" ;;
  suite)
    on "$2" suite_here "$lanes_rel/$1" "$3" "$4" "$5" ;;
  suite_here)
    suite_here "$@" ;;
  skip)
    echo "not run here: $1"
    exit 77 ;;
  *)
    echo "lane.sh: no command $command" >&2
    exit 2 ;;
esac
