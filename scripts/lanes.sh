#!/usr/bin/env bash
# Runs the test suites in lanes, side by side, and prints each lane's CTest summary under a
# header naming the lane, then a table of the lanes. Exits non-zero if any lane that ran
# failed, or could not be set up, or if no lane could run here.
# Usage: scripts/lanes.sh [LANE...]
#   debian12-96   this machine, as scripts/test.sh, build tree build/
#   debian13-96   a Debian 13 root made with mmdebstrap from the Debian archive, kept under
#                 ${XDG_CACHE_HOME:-~/.cache}/vindrel/ and made again when its package list
#                 changes; the clone is mounted in it and built with its own toolchain into
#                 build-debian13/
#   debian12-120  this machine with the test prefix at 120 pixels per inch, build-120/
#   LANE-x64      the same lane with the x86_64 test build under Wine's 64-bit loader, in
#                 build-x64/, build-debian13-x64/, build-120-x64/ (the i686 program that
#                 ships is built inside each, and its file checked there)
# The i686 lanes need a machine that runs 32-bit programs, which a probe finds out by running
# one. By default, such a machine runs the three i686 lanes and debian12-96-x64; one that runs
# no 32-bit programs (or where VINDREL_NO_32BIT is set) runs the three x64 lanes, and the
# table names each i686 lane as not run, with the reason.
# Each lane's whole output goes to build-lanes/LANE.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/arch.sh"
i686_lanes=(debian12-96 debian13-96 debian12-120)
all_lanes=("${i686_lanes[@]}" debian12-96-x64 debian13-96-x64 debian12-120-x64)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What a lane builds and runs with, for its log. Also run inside the Debian 13 root.
# Usage: toolchain ARCH
toolchain() {
  local loader=wine compiler=i686-w64-mingw32-g++-posix
  if [ "$1" = x86_64 ]; then
    loader=/usr/lib/wine/wine64 compiler=x86_64-w64-mingw32-g++-posix
  fi
  echo "lanes: the $1 build; $(. /etc/os-release && echo "$PRETTY_NAME"), $("$loader" --version 2>/dev/null)," \
    "$("$compiler" --version 2>/dev/null | head -n 1)"
}

# --- The Debian 13 root ---------------------------------------------------------------------

suite=trixie
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vindrel
rootfs=$cache/debian13-root
# Inside the root the clone is here.
inner_clone=/vindrel

# Everything that decides what the root holds: when any of it changes, the root is made again.
root_recipe() {
  echo "mmdebstrap --variant=apt --architectures=amd64,i386 $suite"
  root_packages
}

# What this machine can use, whatever VINDREL_NO_32BIT says: one root serves both paths.
root_packages() {
  env -u VINDREL_NO_32BIT VINDREL_SETUP=all "$root/scripts/setup.sh" --list
}

make_root() {
  local hash=$1 new=$rootfs.new
  if ! command -v mmdebstrap >/dev/null; then
    echo "lanes: installing mmdebstrap" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      mmdebstrap debian-archive-keyring </dev/null
  fi
  echo "lanes: making the Debian 13 root in $rootfs (a few minutes, once)" >&2
  # Another root's mounts live in their own namespaces, never in this one, so nothing below
  # these folders is anyone's /dev or clone; --one-file-system keeps it so regardless.
  as_root rm -rf --one-file-system "$new"
  local start=$SECONDS
  if ! as_root mmdebstrap --variant=apt --architectures=amd64,i386 \
      --include="$(root_packages | paste -sd, -)" "$suite" "$new"; then
    as_root rm -rf --one-file-system "$new"
    echo "lanes: mmdebstrap could not make the Debian 13 root (is the Debian archive reachable?)" >&2
    return 1
  fi
  as_root rm -rf --one-file-system "$rootfs" "$rootfs.stamp" || return 1
  as_root mv "$new" "$rootfs" || return 1
  echo "$hash" | as_root tee "$rootfs.stamp" >/dev/null || return 1
  echo "lanes: the Debian 13 root took $((SECONDS - start)) s to make" >&2
}

# Holds a shared lock on the root for as long as the lane runs, so that another clone's lanes
# never remake it under a run; makes it first (under the exclusive lock) when it is missing or
# its recipe changed.
ready_root() {
  local hash
  hash=$(root_recipe | sha256sum | cut -d' ' -f1)
  mkdir -p "$cache"
  exec {root_lock}>"$cache/debian13-root.lock"
  flock -s "$root_lock"
  if [ "$(cat "$rootfs.stamp" 2>/dev/null)" != "$hash" ] || [ ! -x "$rootfs/usr/bin/wine" ]; then
    flock -x "$root_lock"
    if [ "$(cat "$rootfs.stamp" 2>/dev/null)" != "$hash" ] || [ ! -x "$rootfs/usr/bin/wine" ]; then
      make_root "$hash" || return 1
    fi
    flock -s "$root_lock"
  fi
}

# Runs inside a mount and PID namespace of its own (see run_debian13): whatever happens, the
# mounts vanish and every process started in the root is ended when this one ends.
mounted=()
undo_mounts() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  mounted=()
}

enter_root() {
  trap undo_mounts EXIT
  trap 'exit 130' INT TERM
  # A proc of this PID namespace's own, so the root sees only its own processes.
  mount -t proc proc "$rootfs/proc" || return 1
  mounted+=("$rootfs/proc")
  local d
  for d in sys dev dev/pts; do
    mount --bind "/$d" "$rootfs/$d" || return 1
    mounted+=("$rootfs/$d")
  done
  mkdir -p "$rootfs$inner_clone"
  mount --bind "$root" "$rootfs$inner_clone" || return 1
  mounted+=("$rootfs$inner_clone")
  local uid=${SUDO_UID:-$(id -u)} gid=${SUDO_GID:-$(id -g)} home=/root
  [ "$uid" -eq 0 ] || home=$inner_clone/$build_tree/home
  # A bare environment: the root's Wine 10 crashes (free(): invalid pointer) whenever TMPDIR
  # is set, and nothing of this machine's set-up belongs in there.
  local status=0
  chroot --userspec="$uid:$gid" "$rootfs" /usr/bin/env -i \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$home" LANG=C.UTF-8 \
    VINDREL_BUILD_DIR="$inner_clone/$build_tree" VINDREL_ARCH="$arch" ${WINEDEBUG:+WINEDEBUG="$WINEDEBUG"} \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    ${source_date_epoch:+SOURCE_DATE_EPOCH="$source_date_epoch"} \
    /bin/bash -c "$(declare -f toolchain)"'; mkdir -p "$HOME" && toolchain "$VINDREL_ARCH" && exec "$0"/scripts/test.sh' \
    "$inner_clone" || status=$?
  undo_mounts
  return "$status"
}

# Usage: run_debian13 ARCH BUILD_TREE
run_debian13() {
  if ! ready_root; then
    step_failed "make the Debian 13 root" 1 "no Debian 13 root, so the lane cannot run"
    return 1
  fi
  echo "lanes: Debian 13 root $rootfs ($(cat "$rootfs/etc/debian_version"))"
  # The root has no git to read the last commit's time, which the build stamps the program
  # with: it is given the one read here, so that its build makes the same bytes.
  local epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
  # --kill-child: should this script be killed outright, the namespace's processes go too.
  as_root env ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    unshare --mount --propagation private --pid --fork --kill-child \
    "$root/scripts/lanes.sh" --enter-root "$rootfs" "$epoch" "$1" "$2"
}

# --- Lanes ----------------------------------------------------------------------------------

run_lane() {
  local lane=$1 arch=i686 suffix=""
  if [[ $lane == *-x64 ]]; then
    arch=x86_64 suffix=-x64 lane=${lane%-x64}
  fi
  echo "lanes: probe: $probe_reason"
  case $lane in
    debian12-96) toolchain "$arch" &&
      VINDREL_ARCH=$arch VINDREL_BUILD_DIR=$root/build$suffix "$root/scripts/test.sh" ;;
    debian12-120) toolchain "$arch" &&
      VINDREL_ARCH=$arch VINDREL_BUILD_DIR=$root/build-120$suffix VINDREL_DPI=120 "$root/scripts/test.sh" ;;
    debian13-96) run_debian13 "$arch" "build-debian13$suffix" ;;
  esac
}

if [ "${1:-}" = --enter-root ]; then
  rootfs=$2  # under sudo, HOME may no longer be the caller's
  source_date_epoch=$3
  arch=$4
  build_tree=$5
  . "$root/scripts/steps.sh"
  enter_root
  exit
fi
. "$root/scripts/steps.sh"

probe_32bit "$root"
echo "lanes: probe: $probe_reason"
declare -A not_run
lanes=("$@")
if [ ${#lanes[@]} -eq 0 ]; then
  if [ "$probe_runs_32bit" = yes ]; then
    lanes=("${i686_lanes[@]}" debian12-96-x64)
  else
    lanes=("${all_lanes[@]}")
  fi
fi
for lane in "${lanes[@]}"; do
  case " ${all_lanes[*]} " in
    *" $lane "*) ;;
    *) echo "lanes: no lane $lane (lanes: ${all_lanes[*]})" >&2; exit 2 ;;
  esac
  if [ "$probe_runs_32bit" = no ] && [[ $lane != *-x64 ]]; then
    not_run[$lane]="this machine runs no 32-bit programs ($probe_reason)"
  fi
done
runnable=()
for lane in "${lanes[@]}"; do
  [ -n "${not_run[$lane]:-}" ] || runnable+=("$lane")
done
if [ ${#runnable[@]} -eq 0 ]; then
  echo "lanes: none of the lanes asked for (${lanes[*]}) can run here: this machine runs no" \
    "32-bit programs ($probe_reason); its lanes are ${all_lanes[*]: -3}" >&2
  exit 1
fi

# The set-up installs packages through apt: once, before the lanes start side by side.
quiet_step "install the packages" "$root/scripts/setup.sh"

# The lanes build side by side: each gets its share of the CPUs (at least two jobs), and no
# more jobs than the free memory holds at 1 GiB a job (the test framework's one big source
# took 516 MB resident to compile). Ninja's own default, every CPU and two more in each lane,
# once ran a machine out of memory when several clones built at the same time.
build_jobs() {
  local lanes=$1 cpus free_kib jobs by_memory
  cpus=$(nproc)
  free_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  jobs=$(((cpus + lanes - 1) / lanes))
  [ "$jobs" -ge 2 ] || jobs=2
  by_memory=$((${free_kib:-0} / 1048576 / lanes))
  [ "$by_memory" -ge 1 ] || by_memory=1
  [ "$jobs" -le "$by_memory" ] || jobs=$by_memory
  echo "$jobs"
}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(build_jobs ${#runnable[@]})}
echo "lanes: ${#runnable[@]} lanes side by side, each building with $CMAKE_BUILD_PARALLEL_LEVEL jobs"

logs=$root/build-lanes
mkdir -p "$logs"
# Each lane is a process group of its own, so that an interruption reaches all of it and
# each lane's own traps end its Xvfb, wineserver and mounts.
set -m
declare -A pid
stop_lanes() {
  local lane
  for lane in "${!pid[@]}"; do kill -TERM -- "-${pid[$lane]}" 2>/dev/null || true; done
  for lane in "${!pid[@]}"; do wait "${pid[$lane]}" 2>/dev/null || true; done
}
trap 'stop_lanes; exit 130' INT TERM
# Each lane times itself: they end in any order.
timed_lane() {
  local start=$SECONDS status=0
  run_lane "$1" || status=$?
  echo "$((SECONDS - start))" >"$logs/$1.seconds"
  return "$status"
}
for lane in "${runnable[@]}"; do
  rm -f "$logs/$lane.seconds"
  timed_lane "$lane" >"$logs/$lane.log" 2>&1 </dev/null &
  pid[$lane]=$!
done

declare -A result took
for lane in "${lanes[@]}"; do
  if [ -n "${not_run[$lane]:-}" ]; then
    echo "not run: ${not_run[$lane]}" >"$logs/$lane.log"
    result[$lane]="not run"
    took[$lane]=0
    continue
  fi
  status=0
  wait "${pid[$lane]}" || status=$?
  took[$lane]=$(cat "$logs/$lane.seconds" 2>/dev/null || echo 0)
  result[$lane]=pass
  [ "$status" -eq 0 ] || result[$lane]="FAIL ($status)"
done
unset pid
set +m

failed=0 suites_passed=0 suites_failed=0
for lane in "${lanes[@]}"; do
  log=$logs/$lane.log
  echo
  echo "== lane $lane =="
  if [ "${result[$lane]}" = "not run" ]; then
    echo "(not run: ${not_run[$lane]})"
    continue
  fi
  # The step that failed, as the scripts name it, before anything else.
  grep '^step failed: ' "$log" || true
  # CTest's summary, from its pass line to the end; a lane that never got there shows how
  # its set-up ended instead.
  summary=$(grep -m1 -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || true)
  if [ -n "$summary" ]; then
    sed -n '/^[0-9]*% tests passed, [0-9]* tests* failed out of/,$p' "$log"
    read -r bad total < <(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/')
    suites_failed=$((suites_failed + bad))
    suites_passed=$((suites_passed + total - bad))
  else
    echo "(no CTest summary: the lane did not get to its tests; the end of its log:)"
    tail -n 20 "$log"
    # A lane that ran no suite proved nothing, whatever its exit status.
    [ "${result[$lane]}" != pass ] || result[$lane]="FAIL (no tests)"
  fi
  [ "${result[$lane]}" = pass ] || failed=1
done

echo
echo "== lanes =="
printf '%-18s %-16s %9s  %s\n' lane result time log
for lane in "${lanes[@]}"; do
  if [ "${result[$lane]}" = "not run" ]; then
    printf '%-18s %-16s %9s  %s\n' "$lane" "not run" - "${not_run[$lane]}"
    continue
  fi
  printf '%-18s %-16s %6dm%02ds  %s\n' "$lane" "${result[$lane]}" \
    $((took[$lane] / 60)) $((took[$lane] % 60)) "build-lanes/$lane.log"
done
# The suites of every lane together, in the closing line that CI reads.
echo "suites: $suites_passed passed, $suites_failed failed"
exit "$failed"
