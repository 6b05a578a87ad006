#!/usr/bin/env bash
# Runs the test suites in lanes, side by side, and prints each lane's CTest summary under a
# header naming the lane, then a table of the lanes. Exits non-zero if any lane failed, or
# could not be set up.
# Usage: scripts/lanes.sh [LANE...]   (default: all three)
#   debian12-96   this machine, as scripts/test.sh, build tree build/
#   debian13-96   a Debian 13 root made with mmdebstrap from the Debian archive, kept under
#                 ${XDG_CACHE_HOME:-~/.cache}/vindrel/ and made again when its package list
#                 changes; the clone is mounted in it and built with its own toolchain into
#                 build-debian13/
#   debian12-120  this machine with the test prefix at 120 pixels per inch, build-120/
# Each lane's whole output goes to build-lanes/LANE.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
all_lanes=(debian12-96 debian13-96 debian12-120)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What a lane builds and runs with, for its log. Also run inside the Debian 13 root.
toolchain() {
  echo "lanes: $(. /etc/os-release && echo "$PRETTY_NAME"), $(wine --version 2>/dev/null)," \
    "$(i686-w64-mingw32-g++-posix --version 2>/dev/null | head -n 1)"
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
  VINDREL_SETUP=all "$root/scripts/setup.sh" --list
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
      --include="$(VINDREL_SETUP=all "$root/scripts/setup.sh" --list | paste -sd, -)" "$suite" "$new"; then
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
  [ "$uid" -eq 0 ] || home=$inner_clone/build-debian13/home
  # A bare environment: the root's Wine 10 crashes (free(): invalid pointer) whenever TMPDIR
  # is set, and nothing of this machine's set-up belongs in there.
  local status=0
  chroot --userspec="$uid:$gid" "$rootfs" /usr/bin/env -i \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$home" LANG=C.UTF-8 \
    VINDREL_BUILD_DIR="$inner_clone/build-debian13" ${WINEDEBUG:+WINEDEBUG="$WINEDEBUG"} \
    ${source_date_epoch:+SOURCE_DATE_EPOCH="$source_date_epoch"} \
    /bin/bash -c "$(declare -f toolchain)"'; mkdir -p "$HOME" && toolchain && exec "$0"/scripts/test.sh' \
    "$inner_clone" || status=$?
  undo_mounts
  return "$status"
}

run_debian13() {
  if ! ready_root; then
    echo "lanes: debian13-96 cannot run: no Debian 13 root" >&2
    return 1
  fi
  echo "lanes: Debian 13 root $rootfs ($(cat "$rootfs/etc/debian_version"))"
  # The root has no git to read the last commit's time, which the build stamps the program
  # with: it is given the one read here, so that its build makes the same bytes.
  local epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
  # --kill-child: should this script be killed outright, the namespace's processes go too.
  as_root unshare --mount --propagation private --pid --fork --kill-child \
    "$root/scripts/lanes.sh" --enter-root "$rootfs" "$epoch"
}

# --- Lanes ----------------------------------------------------------------------------------

run_lane() {
  case $1 in
    debian12-96) toolchain && VINDREL_BUILD_DIR=$root/build "$root/scripts/test.sh" ;;
    debian12-120) toolchain && VINDREL_BUILD_DIR=$root/build-120 VINDREL_DPI=120 "$root/scripts/test.sh" ;;
    debian13-96) run_debian13 ;;
  esac
}

if [ "${1:-}" = --enter-root ]; then
  rootfs=$2  # under sudo, HOME may no longer be the caller's
  source_date_epoch=$3
  enter_root
  exit
fi

lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=("${all_lanes[@]}")
for lane in "${lanes[@]}"; do
  case " ${all_lanes[*]} " in
    *" $lane "*) ;;
    *) echo "lanes: no lane $lane (lanes: ${all_lanes[*]})" >&2; exit 2 ;;
  esac
done

# The set-up installs packages through apt: once, before the lanes start side by side.
"$root/scripts/setup.sh"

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
for lane in "${lanes[@]}"; do
  rm -f "$logs/$lane.seconds"
  timed_lane "$lane" >"$logs/$lane.log" 2>&1 </dev/null &
  pid[$lane]=$!
done

declare -A result took
for lane in "${lanes[@]}"; do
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
printf '%-14s %-16s %9s  %s\n' lane result time log
for lane in "${lanes[@]}"; do
  printf '%-14s %-16s %6dm%02ds  %s\n' "$lane" "${result[$lane]}" \
    $((took[$lane] / 60)) $((took[$lane] % 60)) "build-lanes/$lane.log"
done
# The suites of every lane together, in the closing line that CI reads.
echo "suites: $suites_passed passed, $suites_failed failed"
exit "$failed"
