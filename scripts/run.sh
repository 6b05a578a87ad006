#!/usr/bin/env bash
# Sets up, builds and starts Vindrel under Wine. On a display (DISPLAY set) it runs until
# you close it. Without one it starts its own Xvfb and Wine's virtual desktop, waits for
# Vindrel's dialog, writes a picture of it to build/vindrel.png, prints where it is and ends
# everything it started. Only the program is built, not the tests.
# On a machine that runs no 32-bit programs it builds and runs the x86_64 build instead, under
# Wine's 64-bit loader, and says so; VINDREL_ARCH (i686 or x86_64) picks one outright.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
if [ "$vindrel_arch" = x86_64 ]; then
  echo "run: running the x86_64 build under Wine's 64-bit loader: $arch_reason" >&2
fi
export VINDREL_ARCH=$vindrel_arch
VINDREL_BUILD_TARGETS=vindrel "$vindrel_root/scripts/build.sh" >/dev/null

VINDREL_BUILD=$(build_tree "$vindrel_arch")
. "$vindrel_root/scripts/wine-env.sh"
exe="$VINDREL_BUILD/vindrel.exe"

if [ -n "${DISPLAY:-}" ]; then
  # The user's own desktop has a window manager, so no virtual desktop is needed.
  prepare_prefix "$VINDREL_BUILD/wineprefix-run" plain || exit 1
  wine_run "$exe"
  exit 0
fi

# Wine draws the dialog's caption and its buttons itself only inside its virtual desktop;
# on a bare X display it would leave them to a window manager that is not there.
enter_test_desktop
shot="$VINDREL_BUILD/vindrel.png"
frame=$(mktemp)
trap 'rm -f "$frame" "$frame.last"; stop_wine_env' EXIT

wine_run "$exe" &
# The dialog is the only thing on the desktop: the picture is the desktop cropped to what is
# not background, taken once two pictures in a row agree (the dialog is up and painted).
desktop=""
for _ in $(seq 120); do
  sleep 0.5
  [ -n "$desktop" ] || desktop=$(xdotool search --limit 1 --name 'Wine desktop' 2>/dev/null) || continue
  xwd -silent -id "$desktop" | xwdtopnm 2>/dev/null | pnmcrop 2>/dev/null >"$frame" || continue
  size=$(head -c 64 "$frame" | sed -n 2p)
  if [ -n "$size" ] && [ "$size" != "${wine_desktop_size/x/ }" ] && cmp -s "$frame" "$frame.last"; then
    pnmtopng <"$frame" >"$shot"
    echo "Vindrel is running; a picture of its dialog is in $shot"
    exit 0
  fi
  cp "$frame" "$frame.last"
done
step_failed "show Vindrel's dialog" 1 "it did not appear within 60 s"
exit 1
