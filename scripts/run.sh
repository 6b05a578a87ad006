#!/usr/bin/env bash
# Sets up, builds and starts Vindrel under Wine. On a display (DISPLAY set) it runs until
# you close it. Without one it starts its own Xvfb, waits for Vindrel's window, writes a
# screenshot to build/vindrel.png, prints where it is and ends everything it started.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh" >/dev/null

VINDREL_BUILD=${VINDREL_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"
exe="$VINDREL_BUILD/vindrel.exe"

if [ -n "${DISPLAY:-}" ]; then
  # The user's own desktop has a window manager, so no virtual desktop is needed.
  prepare_prefix "$VINDREL_BUILD/wineprefix-run" plain
  wine "$exe"
  exit 0
fi

trap stop_wine_env EXIT
trap 'exit 130' INT TERM
start_xvfb  # no virtual desktop: xdotool then finds Vindrel's own X window
prepare_prefix "$VINDREL_BUILD/wineprefix-run" plain
shot="$VINDREL_BUILD/vindrel.png"

wine "$exe" &
vindrel_pid=$!
if ! timeout 60 xdotool search --sync --onlyvisible --name '^Vindrel$' >/dev/null; then
  echo "run: Vindrel's window did not appear" >&2
  exit 1
fi
sleep 1  # let it finish painting
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
echo "Vindrel is running; screenshot written to $shot"
kill "$vindrel_pid" 2>/dev/null || true
