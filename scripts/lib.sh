# Sourced by the scripts: what several of them do.
#   step NAME CMD [ARG...]        a named step: its output shows as it runs, and a failure says
#                                 in one line which step failed and why
#   quiet_step NAME CMD [ARG...]  the same, its output kept back and shown only if it fails
#   as_root CMD [ARG...]          through sudo unless this is root already
#   install_packages PKG...       the ones missing, through apt, waiting for its locks
#   probe_32bit, choose_arch      which build this machine can run its tests on
#   windows_path PATH             a file of this machine as a Wine program names it (Z:\...)
#   build_tree ARCH               that build's tree: VINDREL_BUILD_DIR, else build/ or build-x64/
#   wait_for_exit PID SECONDS     a bounded wait for a process to end
#   process_tree PID, describe_processes PID...   what processes there are and what each waits in
#   prefix_pids PREFIX, environ_pids NAME=VALUE   processes found by any thread's environment
#   close_inherited_fds           in a subshell before exec: no descriptor of ours but 0, 1, 2
vindrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# --- Steps ----------------------------------------------------------------------------------

# What an exit status from a shell means, where it means more than "failed".
exit_meaning() {
  case $1 in
    126) echo "it could not be executed" ;;
    127) echo "a command was not found" ;;
    130) echo "interrupted" ;;
    *) [ "$1" -gt 128 ] && echo "killed by signal $(($1 - 128))" ;;
  esac
}

# The last line of a file that is not blank: what a failed command said last.
last_line() {
  grep -v '^[[:space:]]*$' "$1" | tail -n 1
}

# The one line that names the failed step; the why is the last line the command printed,
# else what its exit status means.
step_failed() {
  local name=$1 status=$2 last=${3:-}
  [ -n "$last" ] || last=$(exit_meaning "$status")
  echo "step failed: $name: exit status $status${last:+: $last}" >&2
}

step() {
  local name=$1 status=0 line last=""
  shift
  # The output shows as it comes, and its last line that is not blank is kept for the why:
  # no file of its own, so a step that is killed leaves nothing behind.
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line"
    [[ $line != *[![:space:]]* ]] || last=$line
  done < <("$@" 2>&1)
  wait $! || status=$?
  [ "$status" -eq 0 ] || step_failed "$name" "$status" "$last"
  return "$status"
}

quiet_step() {
  local name=$1 status=0 out
  shift
  out=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$out" >&2
    step_failed "$name" "$status" "$(last_line <(printf '%s\n' "$out"))"
  fi
  return "$status"
}

# --- Packages -------------------------------------------------------------------------------

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

package_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# Installs the packages named that are not installed yet. Another set-up of ours (a second
# clone, say) waits on a lock of ours, since apt's update refuses at once when its lists are
# locked; apt itself waits a few minutes for its dpkg lock.
install_packages() {
  local missing=() p
  for p in "$@"; do
    package_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}" >&2
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386 || return 1
  fi
  local apt=(env DEBIAN_FRONTEND=noninteractive flock -w 600 /run/lock/vindrel-setup.lock
             apt-get -o DPkg::Lock::Timeout=300)
  as_root "${apt[@]}" update -qq || return 1
  as_root "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# --- The build this machine tests -----------------------------------------------------------
# The program that ships is the i686 build, and it is built everywhere (cross-building runs no
# 32-bit code). Its tests need a machine that runs 32-bit programs; on one whose kernel has
# its 32-bit emulation off, every 32-bit program fails with "Exec format error", Wine's
# 32-bit loader too, and the same source built for x86_64 is tested under Wine's 64-bit
# loader instead.

# A whole 32-bit Linux program, 96 bytes: an ELF header, one segment, and three instructions
# that exit with status 42. Running it asks the kernel itself, with nothing installed.
probe_program_bytes='7f 45 4c 46 01 01 01 00 00 00 00 00 00 00 00 00 02 00 03 00 01 00 00 00
54 80 04 08 34 00 00 00 00 00 00 00 00 00 00 00 34 00 20 00 01 00 00 00 00 00 00 00 01 00 00 00
00 00 00 00 00 80 04 08 00 80 04 08 60 00 00 00 60 00 00 00 05 00 00 00 00 10 00 00 bb 2a 00 00
00 b8 01 00 00 00 cd 80'

# Runs the probe program and sets probe_runs_32bit (yes or no) and probe_reason. The program
# is written beside the scripts' own build trees, not to /tmp, which may forbid running files.
# VINDREL_NO_32BIT set (to anything) answers no without asking.
probe_32bit() {
  local dir status=0 output
  if [ -n "${VINDREL_NO_32BIT:-}" ]; then
    # A developer's way to take the other path on a machine that runs 32-bit code.
    probe_runs_32bit=no
    probe_reason="VINDREL_NO_32BIT is set, so taken as running none"
    return 0
  fi
  dir=$(mktemp -d "$vindrel_root/build-probe.XXXXXX")
  # shellcheck disable=SC2059  # the format is made of the bytes' escapes
  printf "$(printf '\\x%s' $probe_program_bytes)" >"$dir/exit42"
  chmod +x "$dir/exit42"
  output=$("$dir/exit42" 2>&1) || status=$?
  rm -rf "$dir"
  if [ "$status" -eq 42 ]; then
    probe_runs_32bit=yes
    probe_reason="a 32-bit test program ran"
  else
    probe_runs_32bit=no
    output=${output##*: }
    probe_reason="a 32-bit test program did not run: ${output:-exit status $status}"
  fi
}

# The build whose suites run here: VINDREL_ARCH when it is set (i686 or x86_64), else i686
# where 32-bit programs run and x86_64 where they do not. Sets vindrel_arch and arch_reason.
choose_arch() {
  probe_32bit
  case ${VINDREL_ARCH:-} in
    i686 | x86_64)
      vindrel_arch=$VINDREL_ARCH
      arch_reason="VINDREL_ARCH=$VINDREL_ARCH ($probe_reason)" ;;
    "")
      if [ "$probe_runs_32bit" = yes ]; then
        vindrel_arch=i686
        arch_reason="this machine runs 32-bit programs ($probe_reason)"
      else
        vindrel_arch=x86_64
        arch_reason="this machine runs no 32-bit programs ($probe_reason)"
      fi ;;
    *)
      echo "arch: VINDREL_ARCH must be i686 or x86_64, not '$VINDREL_ARCH'" >&2
      return 2 ;;
  esac
}

# The CMake preset of each build.
arch_preset() {
  case $1 in i686) echo default ;; x86_64) echo x64 ;; esac
}

# The build tree of a build: VINDREL_BUILD_DIR when it names one, else the build's default.
build_tree() {
  case $1 in
    i686) echo "${VINDREL_BUILD_DIR:-$vindrel_root/build}" ;;
    x86_64) echo "${VINDREL_BUILD_DIR:-$vindrel_root/build-x64}" ;;
  esac
}

# --- Wine -----------------------------------------------------------------------------------

# A file of this machine as a program under Wine names it: every prefix's drive Z: is /.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# --- Processes ------------------------------------------------------------------------------

# Waits up to SECONDS for a process to end; true if it did. A child that has ended but is not
# yet reaped still answers kill -0, so its state is read instead; a process whose main thread
# is a zombie while another thread runs has not ended.
wait_for_exit() {
  local pid=$1 tries=$(($2 * 10)) state tasks
  while [ "$tries" -gt 0 ]; do
    state=$(sed 's/.*) \([A-Z]\).*/\1/' "/proc/$pid/stat" 2>/dev/null) || return 0
    tasks=("/proc/$pid/task/"*)
    [ "$state" != Z ] || [ ${#tasks[@]} -gt 1 ] || return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# A process and its descendants, one PID a line, from each thread's list of children: a
# scan of every /proc/PID/stat stops short when a process ends in the middle of it.
process_tree() {
  local child
  echo "$1"
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    process_tree "$child"
  done
}

# The threads that hold ENTRY (NAME=VALUE, whole) in their environment, read from every
# thread: a process whose main thread has ended (a Wine process half-ended, its
# main thread a zombie and another thread still running) shows an empty /proc/PID/environ,
# while its live threads' /proc/PID/task/TID/environ still hold it. Prints PID/TID, one a line.
# Usage: environ_tasks ENTRY
environ_tasks() {
  grep -lzxF "$1" /proc/[0-9]*/task/[0-9]*/environ 2>/dev/null |
    awk -F/ '{ print $3 "/" $5 }' || true
}

# The PIDs of environ_tasks, each once.
# Usage: environ_pids ENTRY
environ_pids() {
  environ_tasks "$1" | awk -F/ '!seen[$1]++ { print $1 }'
}

# The Wine processes of a prefix that still run, a PID a line (zombies, whose environment is
# gone, left out), found by any of their threads. One grep reads every thread's environment
# and one find looks at the few that have the prefix: a fork for each would cost a CPU-second
# on a busy machine.
# Usage: prefix_pids PREFIX
prefix_pids() {
  local task exes=()
  while IFS= read -r task; do
    exes+=("/proc/${task%/*}/task/${task#*/}/exe")
  done < <(environ_tasks "WINEPREFIX=$1")
  [ ${#exes[@]} -gt 0 ] || return 0
  find "${exes[@]}" -maxdepth 0 -lname '*/wine*' -printf '%h\n' 2>/dev/null | cut -d/ -f3 | awk '!seen[$0]++' || true
}

# Closes every descriptor of this shell but 0, 1 and 2, so that what it runs next holds none
# of its caller's (a lock the caller holds, say): run in a subshell just before exec.
close_inherited_fds() {
  local fd
  for fd in "/proc/$BASHPID/fd/"*; do
    fd=${fd##*/}
    # (The one the listing itself used is closed already: its error is not this shell's.)
    [ "$fd" -le 2 ] || { exec {fd}>&-; } 2>/dev/null || true
  done
}

# One line for each process: its PID, name and state, where it waits in the kernel (the
# first frames of its stack where they can be read, else its wait channel), its command line.
# A process whose main thread has ended while others run is said to be half-ended, with the
# thread that still runs.
describe_processes() {
  local pid where tasks half
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] || continue
    where=$(sed -n '1,3s/^.*\] \([^+]*\).*/\1/p' "/proc/$pid/stack" 2>/dev/null | paste -sd' ' -)
    [ -n "$where" ] || where=$(cat "/proc/$pid/wchan" 2>/dev/null) || true
    tasks=("/proc/$pid/task/"*) half=""
    if [ ${#tasks[@]} -gt 1 ] && [ "$(sed 's/.*) \([A-Z]\).*/\1/' "/proc/$pid/stat")" = Z ]; then
      half=" (half-ended: its main thread has ended, ${#tasks[@]} threads; $(cat "${tasks[-1]}/comm" 2>/dev/null) in $(cat "${tasks[-1]}/wchan" 2>/dev/null))"
    fi
    echo "  $pid $(cat "/proc/$pid/comm" 2>/dev/null) $(sed 's/.*) \([A-Z]\).*/\1/' "/proc/$pid/stat")" \
      "in ${where:-?}: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)$half"
  done
}
