# Sourced by the run and test commands: a private Xvfb display and a private Wine prefix,
# both ended by stop_wine_env, which the caller arranges to run on exit.
# Needs VINDREL_BUILD set to the build tree.

export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# Keep wineboot from offering to download Mono and Gecko: nothing here uses them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

xvfb_pid=""

# Starts Xvfb on the first free display number and exports DISPLAY.
start_xvfb() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 30 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$display" ]; then
    echo "wine-env: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

# Makes the prefix once (wineboot), with or without Wine's virtual desktop, and reuses it later.
# Usage: prepare_prefix DIR desktop|plain
prepare_prefix() {
  export WINEPREFIX=$1
  local mode=$2
  if [ ! -f "$WINEPREFIX/.vindrel-ready" ]; then
    echo "wine-env: initialising Wine prefix $WINEPREFIX" >&2
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    if [ "$mode" = desktop ]; then
      # Without a window manager Wine waits about 2 s for every captioned window it destroys;
      # inside its own virtual desktop that takes milliseconds and activation works as on Windows.
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    fi
    wineserver -w
    touch "$WINEPREFIX/.vindrel-ready"
  fi
}

# What tests, benchmarks and screenshots run in: a private Xvfb and the build tree's prefix
# in Wine's virtual desktop, both ended when the calling script exits, whatever its outcome.
enter_test_desktop() {
  trap stop_wine_env EXIT
  trap 'exit 130' INT TERM
  start_xvfb
  prepare_prefix "$VINDREL_BUILD/wineprefix" desktop
}

stop_wine_env() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
