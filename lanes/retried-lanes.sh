#!/usr/bin/env bash
# The one line at the end of the lanes' run that names each lane's suite run a second time
# after a fault of the platform, and why: each runner adds a line to its lane's retried.txt
# (lanes/lane.sh). --start, as a run starts, removes the last run's; the end leaves them.
# Usage: retried-lanes.sh [--start] LANES-FOLDER
set -u
start=no
if [ "${1:-}" = --start ]; then
  start=yes
  shift
fi
list="" file="" line=""
for file in "$1"/*/retried.txt; do
  [ -f "$file" ] || continue
  if [ "$start" = yes ]; then
    rm -f "$file"
    continue
  fi
  while IFS= read -r line; do
    list+="${list:+, }$(basename "$(dirname "$file")")/$line"
  done <"$file"
done
[ -z "$list" ] || echo "lanes: retried once after a fault of the platform, not of the suite: $list"
exit 0
