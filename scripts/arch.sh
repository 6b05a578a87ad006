# Sourced by the scripts: which build of Vindrel this machine can run its tests on.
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
# Usage: probe_32bit CHECKOUT
probe_32bit() {
  local dir status=0 output
  if [ -n "${VINDREL_NO_32BIT:-}" ]; then
    # A developer's way to take the other path on a machine that runs 32-bit code.
    probe_runs_32bit=no
    probe_reason="VINDREL_NO_32BIT is set, so taken as running none"
    return 0
  fi
  dir=$(mktemp -d "$1/build-probe.XXXXXX")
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
# Usage: choose_arch CHECKOUT
choose_arch() {
  probe_32bit "$1"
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

# The CMake preset and the default build tree of each build.
arch_preset() {
  case $1 in i686) echo default ;; x86_64) echo x64 ;; esac
}
arch_build_tree() {
  case $1 in i686) echo build ;; x86_64) echo build-x64 ;; esac
}
