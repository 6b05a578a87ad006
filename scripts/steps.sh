# Sourced by the scripts: runs a command as one named step, so that a failure says in one
# line which step failed and why, after the command's own output.
#   step NAME CMD [ARG...]        the command's output shows as it runs
#   quiet_step NAME CMD [ARG...]  its output is kept back and shown only if it fails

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
  local name=$1 status=0 out
  shift
  out=$(mktemp)
  # The command's own status, whether or not the caller has pipefail set.
  { "$@" 2>&1 | tee "$out"; status=${PIPESTATUS[0]}; } || true
  [ "$status" -eq 0 ] || step_failed "$name" "$status" "$(last_line "$out")"
  rm -f "$out"
  return "$status"
}

quiet_step() {
  local name=$1 status=0 out
  shift
  out=$(mktemp)
  "$@" >"$out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$out" >&2
    step_failed "$name" "$status" "$(last_line "$out")"
  fi
  rm -f "$out"
  return "$status"
}
