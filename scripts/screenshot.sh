#!/usr/bin/env bash
# Writes docs/screenshot.png: the dialog with a few open and blocked titles, under a private
# Xvfb and Wine's virtual desktop, cropped to the dialog. The build is the one that the tests
# run here (VINDREL_ARCH picks one outright); its tree is build/ (build-x64/) unless
# VINDREL_BUILD_DIR names another.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
choose_arch
export VINDREL_ARCH=$vindrel_arch
VINDREL_BUILD_TARGETS="vindrel screenshot_driver" "$vindrel_root/scripts/build.sh" >/dev/null

VINDREL_BUILD=$(build_tree "$vindrel_arch")
. "$vindrel_root/scripts/wine-env.sh"
enter_test_desktop

shot="$vindrel_root/docs/screenshot.png"
mkdir -p "$vindrel_root/docs"
# The driver opens the pop-ups, blocks some, prints the dialog's rectangle on Wine's screen
# and waits for a line on its input before it ends everything it started.
coproc driver { wine_run "$VINDREL_BUILD/tests/e2e/screenshot_driver.exe"; }
if ! read -r -t 60 left top width height <&"${driver[0]}"; then
  echo "screenshot: the driver did not set the dialog up" >&2
  exit 1
fi
height=${height%$'\r'}  # a Windows program ends its lines with CR LF
sleep 0.5  # let the lists finish painting
desktop=$(xdotool search --limit 1 --name 'Wine desktop')
xwd -silent -id "$desktop" | xwdtopnm 2>/dev/null |
  pnmcut -left "$left" -top "$top" -width "$width" -height "$height" | pnmtopng >"$shot"
echo done >&"${driver[1]}"
wait "$driver_PID" || true
echo "screenshot written to $shot"
