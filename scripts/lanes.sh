#!/usr/bin/env bash
# Runs the test suites in lanes, side by side, prints a line as each lane's build and each of
# its suites ends (and a failed suite's first failure line at once), then each lane's CTest
# summary and each failed suite's first failure under a header naming the lane, then a table
# of the lanes. Exits non-zero if any lane that ran failed, or could not be set up, or if no
# lane could run here.
# Usage: scripts/lanes.sh [LANE...]
#   debian12-96   this machine, as scripts/test.sh, build tree build/
#   debian13-96   a Debian 13 root made with mmdebstrap from the Debian archive, kept under
#                 ${XDG_CACHE_HOME:-~/.cache}/vindrel/ and made again when its package list
#                 changes; the clone is mounted in it and built with its own toolchain into
#                 build-debian13/
#   debian12-120  this machine with the test prefix at 120 pixels per inch, build/
#   LANE-x64      the same lane with the x86_64 test build under Wine's 64-bit loader, in
#                 build-x64/ (debian12-*-x64) and build-debian13-x64/; the checks of the
#                 shipped file read the i686 program of the same system's i686 tree when the
#                 run builds one, else the one the x86_64 tree makes inside itself
# Lanes that test the same tree share it: its first lane builds it once, the others wait for
# that build and run their suites from it. Each lane has its own Wine prefix, Xvfb display
# and CTest results, in build-lanes/LANE/.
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
logs=$root/build-lanes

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

# A duration for people: 12 s, 2m05s.
duration() {
  if [ "$1" -lt 60 ]; then echo "$1 s"; else printf '%dm%02ds\n' $(($1 / 60)) $(($1 % 60)); fi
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
root_is_stale() {
  [ "$(cat "$rootfs.stamp" 2>/dev/null)" != "$1" ] || [ ! -x "$rootfs/usr/bin/wine" ]
}
ready_root() {
  local hash start=$SECONDS
  hash=$(root_recipe | sha256sum | cut -d' ' -f1)
  mkdir -p "$cache"
  exec {root_lock}>"$cache/debian13-root.lock"
  if ! flock -s -n "$root_lock"; then
    echo "progress: waiting for the Debian 13 root, which another run is making"
    flock -s "$root_lock"
  fi
  if root_is_stale "$hash"; then
    if ! flock -x -n "$root_lock"; then
      echo "progress: waiting for other runs to be done with the Debian 13 root, to make it anew"
      flock -x "$root_lock"
    fi
    if root_is_stale "$hash"; then
      echo "progress: making the Debian 13 root"
      make_root "$hash" || return 1
    fi
    flock -s "$root_lock"
  fi
  [ $((SECONDS - start)) -lt 5 ] || echo "progress: the Debian 13 root is ready ($(duration $((SECONDS - start))))"
}

# Runs inside a mount and PID namespace of its own (see run_debian13): whatever happens, the
# mounts vanish and every process started in the root is ended when this one ends.
mounted=()
undo_mounts() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  mounted=()
}

# Builds the lane's tree, or runs its suites (MODE build or test), in the root.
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
  local uid=${SUDO_UID:-$(id -u)} gid=${SUDO_GID:-$(id -g)} home=/root run_dir
  run_dir=$inner_clone/build-lanes/$lane
  [ "$uid" -eq 0 ] || home=$run_dir/home
  # A bare environment: the root's Wine 10 crashes (free(): invalid pointer) whenever TMPDIR
  # is set, and nothing of this machine's set-up belongs in there.
  local vars=(PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME="$home" LANG=C.UTF-8
              VINDREL_BUILD_DIR="$inner_clone/$build_tree" VINDREL_ARCH="$arch" VINDREL_DPI="$dpi")
  [ -z "${WINEDEBUG:-}" ] || vars+=(WINEDEBUG="$WINEDEBUG")
  [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || vars+=(CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL")
  [ -z "${VINDREL_DESKTOPS:-}" ] || vars+=(VINDREL_DESKTOPS="$VINDREL_DESKTOPS")
  [ -z "$source_date_epoch" ] || vars+=(SOURCE_DATE_EPOCH="$source_date_epoch")
  [ -z "$product_tree" ] || vars+=(VINDREL_PRODUCT_TREE="$inner_clone/$product_tree")
  local command='mkdir -p "$HOME" && toolchain "$VINDREL_ARCH" && exec "$0"/scripts/build.sh'
  if [ "$mode" = test ]; then
    vars+=(VINDREL_NO_BUILD=1 VINDREL_RUN_DIR="$run_dir")
    command='mkdir -p "$HOME" && exec "$0"/scripts/test.sh'
  fi
  local status=0
  chroot --userspec="$uid:$gid" "$rootfs" /usr/bin/env -i "${vars[@]}" \
    /bin/bash -c "$(declare -f toolchain); $command" "$inner_clone" || status=$?
  undo_mounts
  return "$status"
}

# Usage: run_debian13 build|test (with the lane's variables set)
run_debian13() {
  # The root has no git to read the last commit's time, which the build stamps the program
  # with: it is given the one read here, so that its build makes the same bytes.
  local epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
  # --kill-child: should this script be killed outright, the namespace's processes go too.
  as_root env ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    unshare --mount --propagation private --pid --fork --kill-child \
    "$root/scripts/lanes.sh" --enter-root "$rootfs" "$epoch" "$arch" "$tree" "$1" "$lane" \
    "$product" "$dpi"
}

# --- Lanes ----------------------------------------------------------------------------------

# The build tree each lane tests. Lanes of one tree share its build.
lane_tree() {
  case $1 in
    debian12-96 | debian12-120) echo build ;;
    debian12-96-x64 | debian12-120-x64) echo build-x64 ;;
    debian13-96) echo build-debian13 ;;
    debian13-96-x64) echo build-debian13-x64 ;;
  esac
}

# Whether a process still runs: a child that has ended but is not yet reaped still answers
# kill -0.
still_running() {
  local state
  state=$(sed 's/.*) \([A-Z]\).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits for another lane's build of TREE; fails, saying so, if it failed. WHY says what the
# lane needs it for.
# Usage: wait_for_tree TREE WHY
wait_for_tree() {
  local tree=$1 why=$2 by=${builder[$1]} done_file=$logs/$1.built status
  if [ ! -f "$done_file" ]; then
    echo "progress: waiting for $tree/ ($why), which $by builds"
    while [ ! -f "$done_file" ]; do
      if ! still_running "${pid[$by]}" && [ ! -f "$done_file" ]; then
        step_failed "build $tree/" 1 "lane $by, which builds it, ended before it was built"
        return 1
      fi
      sleep 1
    done
  fi
  status=$(cat "$done_file")
  if [ "$status" -ne 0 ]; then
    step_failed "build $tree/ ($why)" "$status" "lane $by builds it, and its build failed: see build-lanes/$by.log"
    return 1
  fi
}

run_lane() {
  lane=$1 arch=i686 dpi=96
  [[ $lane != *-x64 ]] || arch=x86_64
  [[ $lane != debian12-120* ]] || dpi=120
  tree=$(lane_tree "$lane") product=${product_of[$tree]:-}
  local status=0 start
  echo "lanes: probe: $probe_reason"
  if [[ $lane == debian13-* ]]; then
    if ! ready_root; then
      step_failed "make the Debian 13 root" 1 "no Debian 13 root, so the lane cannot run"
      return 1
    fi
    echo "lanes: Debian 13 root $rootfs ($(cat "$rootfs/etc/debian_version"))"
  fi
  if [ "${builder[$tree]}" = "$lane" ]; then
    echo "lanes: building $tree/"
    start=$SECONDS
    if [[ $lane == debian13-* ]]; then
      run_debian13 build || status=$?
    else
      toolchain "$arch" &&
        VINDREL_ARCH=$arch VINDREL_BUILD_DIR=$root/$tree VINDREL_PRODUCT_TREE=${product:+$root/$product} \
        "$root/scripts/build.sh" || status=$?
    fi
    echo "$status" >"$logs/$tree.built.new" && mv "$logs/$tree.built.new" "$logs/$tree.built"
    if [ "$status" -ne 0 ]; then
      echo "progress: the build of $tree/ failed ($(duration $((SECONDS - start))))"
      return "$status"
    fi
    echo "progress: built $tree/ ($(duration $((SECONDS - start))))"
  else
    toolchain "$arch"
    wait_for_tree "$tree" "the tree it tests" || return 1
  fi
  if [ -n "$product" ]; then
    wait_for_tree "$product" "the program that ships, which the file checks read" || return 1
  fi
  mkdir -p "$logs/$lane"
  if [[ $lane == debian13-* ]]; then
    run_debian13 test
  else
    VINDREL_ARCH=$arch VINDREL_BUILD_DIR=$root/$tree VINDREL_DPI=$dpi VINDREL_NO_BUILD=1 \
      VINDREL_RUN_DIR=$logs/$lane "$root/scripts/test.sh"
  fi
}

if [ "${1:-}" = --enter-root ]; then
  rootfs=$2  # under sudo, HOME may no longer be the caller's
  source_date_epoch=$3
  arch=$4
  build_tree=$5
  mode=$6
  lane=$7
  product_tree=$8
  dpi=$9
  . "$root/scripts/steps.sh"
  enter_root
  exit
fi
. "$root/scripts/steps.sh"

# --- Progress -------------------------------------------------------------------------------

# A line of a lane's log without this machine's path to the clone (or the root's, inside it).
without_paths() {
  local text=${1//"$root/"/}
  echo "${text//"$inner_clone/"/}"
}

# Reads the lanes' logs as `tail -F` prints them (a header names the file whose lines follow)
# and prints a line for each build and suite that ends, a failed suite's first failure line,
# each failed step, and what the lanes are at whenever nothing was said for most of a minute.
# Ends when every lane has said it ended.
# Usage: follow_lanes LANE...
follow_lanes() {
  local lanes_left=$# lane="" line partial="" got said=$SECONDS
  local -A state since failing failure running
  for lane in "$@"; do state[$lane]="setting up" since[$lane]=$SECONDS; done
  say() { echo "lanes: $*"; said=$SECONDS; }
  # A lane may run several suites at once (scripts/test.sh): its state names all of them.
  running_state() {
    local names=${running[$1]# }
    if [ -n "$names" ]; then state[$1]="running ${names// /, }"; else state[$1]="between suites"; fi
  }
  # What each lane is at, when nothing else was said for most of a minute.
  at_work() {
    local n at=""
    [ $((SECONDS - said)) -ge 50 ] || return 0
    for n in "$@"; do
      [ -z "${state[$n]}" ] || at+="${at:+; }$n ${state[$n]} ($(duration $((SECONDS - since[$n]))))"
    done
    say "at work: ${at:-nothing}"
  }
  # A failure line of a suite, unindented, without this machine's path to the source.
  tidy() { without_paths "${1#"${1%%[![:space:]]*}"}"; }
  lane=""
  while [ "$lanes_left" -gt 0 ]; do
    got=0
    IFS= read -r -t 5 line || got=$?
    if [ "$got" -gt 128 ]; then
      # Nothing whole came in time; what came is the start of the next line.
      partial+=$line
      at_work "$@"
      continue
    fi
    [ "$got" -eq 0 ] || break
    line=$partial$line partial=""
    at_work "$@"
    case $line in
      "==> $logs/"*".log <==") lane=${line#"==> $logs/"} lane=${lane%.log <==}; continue ;;
    esac
    [ -n "$lane" ] && [ -n "$line" ] || continue
    # A failure line whose next line says what failed.
    if [ -n "${failure[$lane]:-}" ]; then
      if [[ $line == "progress: "* ]]; then
        say "$lane: ${failing[$lane]}: ${failure[$lane]}"
      else
        say "$lane: ${failing[$lane]}: ${failure[$lane]%:}: $(tidy "$line")"
      fi
      failure[$lane]="" failing[$lane]=""
      [[ $line == "progress: "* ]] || continue
    fi
    if [[ $line =~ ^progress:\ (.*)$ ]]; then
      say "$lane: ${BASH_REMATCH[1]}"
      case ${BASH_REMATCH[1]} in
        "lane "*) lanes_left=$((lanes_left - 1)) state[$lane]="" ;;
        "waiting for "* | "making "*) state[$lane]=${BASH_REMATCH[1]} since[$lane]=$SECONDS ;;
        *) state[$lane]="setting up" since[$lane]=$SECONDS ;;
      esac
    elif [[ $line == "step failed: "* ]]; then
      say "$lane: $line"
    elif [[ $line =~ ^lanes:\ (building\ .*)$ ]]; then
      state[$lane]=${BASH_REMATCH[1]} since[$lane]=$SECONDS
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      # "building build/ 71/116": what it builds, as the lane said, and how far Ninja is.
      [[ ${state[$lane]} == building* ]] || state[$lane]="building" since[$lane]=$SECONDS
      state[$lane]="${state[$lane]%% [0-9]*/[0-9]*} ${BASH_REMATCH[1]}/${BASH_REMATCH[2]}"
    elif [[ $line =~ ^\ *Start\ +[0-9]+:\ (.+)$ ]]; then
      running[$lane]+=" ${BASH_REMATCH[1]}"
      running_state "$lane"
      since[$lane]=$SECONDS failing[$lane]=""
    elif [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:\ ([^ ]+)\ \.*(\*\*\*|\ +)(.*[^ ])\ +([0-9]+)(\.[0-9]+)?\ sec$ ]]; then
      local suite=${BASH_REMATCH[3]} result=${BASH_REMATCH[5]} took=${BASH_REMATCH[6]}
      local counted="${BASH_REMATCH[1]} of ${BASH_REMATCH[2]}"
      local left="" one
      for one in ${running[$lane]}; do [ "$one" = "$suite" ] || left+=" $one"; done
      running[$lane]=$left
      running_state "$lane"
      since[$lane]=$SECONDS
      case $result in
        Passed) say "$lane: $suite passed ($(duration "$took"), $counted)" ;;
        Failed) say "$lane: $suite FAILED ($(duration "$took"), $counted)"; failing[$lane]=$suite ;;
        Timeout) say "$lane: $suite TIMED OUT ($(duration "$took"), $counted)"; failing[$lane]=$suite ;;
        *) say "$lane: $suite FAILED: $result ($(duration "$took"), $counted)"; failing[$lane]=$suite ;;
      esac
    elif [[ $line =~ ^[0-9]+%\ tests\ passed ]]; then
      failing[$lane]="" state[$lane]="ending its tests" since[$lane]=$SECONDS
    elif [ -n "${failing[$lane]:-}" ]; then
      case $line in
        *": Failure" | "CMake Error"*) failure[$lane]=$(tidy "$line") ;;
        "[  FAILED  ] "* | "wine: Unhandled"*)
          say "$lane: ${failing[$lane]}: $(tidy "$line")"; failing[$lane]="" ;;
      esac
    fi
  done
}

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

# Each tree is built once, by its first lane; an x86_64 tree reads the program that ships
# from its system's i686 tree when this run builds one.
declare -A builder product_of
trees=()
for lane in "${runnable[@]}"; do
  tree=$(lane_tree "$lane")
  [ -z "${builder[$tree]:-}" ] || continue
  builder[$tree]=$lane
  trees+=("$tree/")
done
for tree in "${!builder[@]}"; do
  [[ $tree != *-x64 ]] || [ -z "${builder[${tree%-x64}]:-}" ] || product_of[$tree]=${tree%-x64}
done

# The set-up installs packages through apt: once, before the lanes start side by side.
quiet_step "install the packages" "$root/scripts/setup.sh"

# The builds run side by side: each gets its share of the CPUs (at least two jobs), and no
# more jobs than the free memory holds at 1 GiB a job, since the test framework's largest
# source needs about half of that to compile and Ninja's own default (every CPU and two more)
# in each build at once can run the machine out of memory.
build_jobs() {
  local builds=$1 cpus free_kib jobs by_memory
  cpus=$(nproc)
  free_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  jobs=$(((cpus + builds - 1) / builds))
  [ "$jobs" -ge 2 ] || jobs=2
  by_memory=$((${free_kib:-0} / 1048576 / builds))
  [ "$by_memory" -ge 1 ] || by_memory=1
  [ "$jobs" -le "$by_memory" ] || jobs=$by_memory
  echo "$jobs"
}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(build_jobs ${#trees[@]})}
# Each lane runs its suites two at a time, each on a desktop of its own (scripts/test.sh),
# where the machine has three CPUs for every lane; else one at a time, so that the lanes'
# suites side by side do not hold up each other's bounded waits.
lane_desktops() {
  if [ "$(nproc)" -ge $((3 * $1)) ]; then echo 2; else echo 1; fi
}
export VINDREL_DESKTOPS=${VINDREL_DESKTOPS:-$(lane_desktops ${#runnable[@]})}
plural() { if [ "$1" -eq 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi; }
echo "lanes: $(plural ${#runnable[@]} lane) side by side, $(plural ${#trees[@]} build) (${trees[*]})," \
  "each with $CMAKE_BUILD_PARALLEL_LEVEL jobs; each lane's suites $VINDREL_DESKTOPS at a time"

mkdir -p "$logs"
for lane in "${runnable[@]}"; do
  : >"$logs/$lane.log"
  rm -f "$logs/$lane.seconds"
done
for tree in "${!builder[@]}"; do rm -f "$logs/$tree.built"; done

# The progress lines: one tail follows every lane's log, each under its header (-v). It ends by
# itself when this script ends, however it ends.
follower="" tail_pid=""
# Usage: stop_follower [now]  (else it is given a few seconds to print what is left)
stop_follower() {
  local tries=50
  [ "${1:-}" != now ] || tries=0
  [ -z "$follower" ] || while still_running "$follower" && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  [ -z "$follower" ] || kill "$follower" 2>/dev/null || true
  [ -z "$tail_pid" ] || kill "$tail_pid" 2>/dev/null || true
  [ -z "$follower" ] || wait "$follower" 2>/dev/null || true
  follower="" tail_pid=""
}
trap stop_follower EXIT
log_files=()
for lane in "${runnable[@]}"; do log_files+=("$logs/$lane.log"); done
exec {progress}< <(exec tail -v -n +1 -F --pid=$$ "${log_files[@]}" 2>/dev/null)
tail_pid=$!
follow_lanes "${runnable[@]}" <&"$progress" &
follower=$!
exec {progress}<&-

# Each lane is a process group of its own, so that an interruption reaches all of it and
# each lane's own traps end its Xvfb, wineserver and mounts.
set -m
declare -A pid
stop_lanes() {
  local lane
  for lane in "${!pid[@]}"; do kill -TERM -- "-${pid[$lane]}" 2>/dev/null || true; done
  for lane in "${!pid[@]}"; do wait "${pid[$lane]}" 2>/dev/null || true; done
  stop_follower now
}
trap 'stop_lanes; exit 130' INT TERM
# Each lane times itself: they end in any order. Its last line says how it ended.
timed_lane() {
  local start=$SECONDS status=0
  run_lane "$1" || status=$?
  echo "$((SECONDS - start))" >"$logs/$1.seconds"
  if [ "$status" -eq 0 ]; then
    echo "progress: lane passed ($(duration $((SECONDS - start))))"
  else
    echo "progress: lane FAILED (exit status $status, $(duration $((SECONDS - start))))"
  fi
  return "$status"
}
# The lanes that build a tree start first: the others wait on them. i686 trees first, since
# an x86_64 tree's lane may wait on one.
started=()
for pass in i686-builds builds others; do
  for lane in "${runnable[@]}"; do
    [ -z "${pid[$lane]:-}" ] || continue
    is_builder=no
    [ "${builder[$(lane_tree "$lane")]}" != "$lane" ] || is_builder=yes
    case $pass in
      i686-builds) [ "$is_builder" = yes ] && [[ $lane != *-x64 ]] || continue ;;
      builds) [ "$is_builder" = yes ] || continue ;;
    esac
    timed_lane "$lane" >>"$logs/$lane.log" 2>&1 </dev/null &
    pid[$lane]=$!
  done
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
# Every lane has said how it ended: let the progress lines finish before the summaries.
stop_follower

# Each failed suite's first failure in a lane's log, with the few lines that say what it was:
# the end of the output is what a reader of CI sees first.
# Usage: first_failures LOG
first_failures() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { suite = ($0 ~ /\*\*\*/) ? $4 : ""; left = 0; next }
    suite != "" && (/: Failure$/ || /^wine: Unhandled/ || /^ModalGuard: / || /^\[  FAILED  \] /) {
      print "  " suite ": " $0; suite = ""; left = 6; next
    }
    left > 0 && /^\[ *(OK|FAILED) *\]/ { left = 0 }
    left > 0 { print "    " $0; left-- }
  ' "$1" | while IFS= read -r line; do without_paths "$line"; done
}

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
    sed -n '/^[0-9]*% tests passed, [0-9]* tests* failed out of/,$p' "$log" | grep -v '^progress: ' || true
    read -r bad total < <(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/')
    if [ "$bad" -gt 0 ]; then
      echo "The first failure of each failed suite:"
      first_failures "$log"
    fi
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
