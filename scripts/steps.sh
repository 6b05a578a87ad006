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
  "$@" 2>&1 | tee "$out" || status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || step_failed "$name" "$status" "$(grep -v '^[[:space:]]*$' "$out" | tail -n 1)"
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
    step_failed "$name" "$status" "$(grep -v '^[[:space:]]*$' "$out" | tail -n 1)"
  fi
  rm -f "$out"
  return "$status"
}
