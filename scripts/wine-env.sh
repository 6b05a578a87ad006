# Sourced by the commands that run Wine: a private Xvfb display and a private Wine prefix.
# The run, bench and screenshot commands enter one desktop (enter_test_desktop, ended by
# stop_wine_env on exit); each suite has one of its own (tests/support/run-suite.sh), its
# prefix copied from the tree's template (copy_prefix_template).
# Needs VINDREL_BUILD set to the build tree; VINDREL_ARCH (i686 unless set) is its build.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The x86_64 build runs under Wine's 64-bit loader and server, named outright: Debian's wine
# and wineserver commands choose the 32-bit ones whenever wine32 is installed, even on a
# machine that cannot run them.
first_program() {
  local p
  for p in "$@"; do
    [ -x "$p" ] && { echo "$p"; return 0; }
  done
  return 1
}
if [ "${VINDREL_ARCH:-i686}" = x86_64 ]; then
  export WINEARCH=win64
  if ! WINELOADER=$(first_program /usr/lib/wine/wine64 "$(command -v wine64)") ||
     ! WINESERVER=$(first_program /usr/lib/wine/wineserver64 "$(command -v wineserver64)"); then
    step_failed "find Wine's 64-bit loader" 1 "no wine64 and wineserver64 (package wine64)"
    return 1
  fi
  export WINELOADER WINESERVER
  wine_loader=$WINELOADER wine_server_program=$WINESERVER
else
  export WINEARCH=win32
  wine_loader=wine wine_server_program=wineserver
fi
wine_run() { "$wine_loader" "$@"; }
# A step of making a prefix, given its bound: a Wine that hangs there fails the step.
# Usage: bounded_wine SECONDS ARG...
bounded_wine() {
  local seconds=$1
  shift
  # In the caller's process group, so that a signal that ends the caller ends it too; the
  # session it starts holds none of the caller's descriptors.
  (close_inherited_fds; exec timeout --foreground --kill-after=10 "$seconds" "$wine_loader" "$@")
}
# Only the loader's errors: with none at all, a program whose DLLs fail to load or to
# initialise ends at once with a non-zero status and says nothing. Wine's other errors are
# left out, since newer Wines print some in ordinary sessions (no Vulkan, no host name).
export WINEDEBUG=${WINEDEBUG:--all,err+module}
# Keep wineboot from offering to download Mono and Gecko: nothing here uses them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

xvfb_pid=""
# The size of Wine's virtual desktop, in which tests, benchmarks and screenshots run.
wine_desktop_size=1024x768

# Starts Xvfb on the first free display number and exports DISPLAY. Its own output is kept in
# the log given (xvfb.log unless one is), and a failure says whether it ended (and why) or
# never answered. A start that fails is tried once more: on an oversubscribed machine one
# start can fail where the next succeeds. Given an AUTH file, the display takes only clients
# that hold the cookie made into it (as xvfb-run does); its user sets XAUTHORITY to the file.
# Any further arguments go to Xvfb (-audit 4, say, to log every client).
# Usage: start_xvfb [LOG [AUTH [XVFB-ARG...]]]
xvfb_wait_seconds=60
start_xvfb() {
  local log=${1:-$VINDREL_BUILD/xvfb.log} auth=${2:-} attempt
  shift $(($# < 2 ? $# : 2))
  : >"$log"
  for attempt in 1 2; do
    try_xvfb "$log" "$auth" "$@" && return 0
    [ "$attempt" -eq 2 ] || echo "wine-env: $xvfb_failure; starting it again" >&2
  done
  step_failed "start Xvfb" 1 "$xvfb_failure, twice (its output: $log)"
  return 1
}

# One start of Xvfb, its output appended to LOG. On failure xvfb_failure says why, and the
# Xvfb has been ended. Whether it ended by itself is told by how the read of its display
# number ended (at end of file, or at the time limit), not by asking whether it still runs:
# until this shell has reaped it, a dead Xvfb still answers kill -0.
xvfb_failure=""
try_xvfb() {
  local log=$1 auth=${2:-} fifo display="" got=0 status=0 why before said cookie access=()
  shift 2
  if [ -n "$auth" ]; then
    # The server reads every cookie of the file, whatever display it names; the client's
    # entry is added once the display's number is known.
    cookie=$(mcookie)
    rm -f "$auth"
    xauth -q -f "$auth" add :0 . "$cookie" 2>>"$log" || {
      xvfb_failure="xauth could not write $auth"
      return 1
    }
    access=(-auth "$auth")
  fi
  echo "--- Xvfb started $(date '+%F %T')" >>"$log"
  before=$(wc -l <"$log")
  # Beside the log, not in /tmp: a start that is killed leaves nothing outside the tree.
  fifo=$log.fifo
  rm -f "$fifo"
  mkfifo "$fifo"
  # No GLX: nothing here draws with OpenGL, and with it Xvfb loads Mesa's software renderer,
  # whose CPU detection moves Xvfb onto every CPU in turn, which on busy CPUs can stall its
  # start for a long time.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -extension GLX "${access[@]}" "$@" \
    3>"$fifo" >>"$log" 2>&1 &
  xvfb_pid=$!
  read -r -t "$xvfb_wait_seconds" display <"$fifo" || got=$?
  rm -f "$fifo"
  if [ -n "$display" ]; then
    export DISPLAY=":$display"
    [ -z "$auth" ] || xauth -q -f "$auth" add "$DISPLAY" . "$cookie" 2>>"$log" || {
      end_xvfb
      xvfb_failure="xauth could not add display $DISPLAY to $auth"
      return 1
    }
    return 0
  fi
  if [ "$got" -gt 128 ]; then
    local tree
    tree=$(process_tree "$xvfb_pid")
    describe_processes $tree >>"$log" 2>&1
    end_xvfb
    # What it had started (the keymap compiler, say) is not left behind.
    kill -KILL $tree 2>/dev/null || true
    xvfb_failure="Xvfb gave no display number within $xvfb_wait_seconds s"
    return 1
  fi
  wait "$xvfb_pid" || status=$?
  xvfb_pid=""
  said=$(tail -n "+$((before + 1))" "$log")
  why=$(grep -A1 'Fatal server error' <<<"$said" | tail -n 1)
  [ -n "$why" ] || why=$(last_line <(echo "$said"))
  [ "$status" -le 128 ] || why="killed by signal $((status - 128))${why:+; it said last: $why}"
  xvfb_failure="Xvfb ended (exit status $status) before it had a display: ${why:-no output}"
  return 1
}

# Ends the Xvfb this script started: asked first, then killed should it not end in 5 s.
end_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait_for_exit "$xvfb_pid" 5 || kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# What a prefix made now is: its stamp. Wine's version too: a newer Wine would bring the
# prefix up to date at its first start, rewriting the files a copy of the suites' template
# shares with it.
prefix_stamp() {
  echo "layout $prefix_layout, $WINEARCH, $prefix_dpi dpi, $("$wine_loader" --version 2>/dev/null)"
}

# Bumped whenever prepare_prefix sets a prefix up differently, so that an older prefix is
# brought up to date instead of being reused as it is.
prefix_layout=6
# Where Windows looks for the program that debugs a crash.
aedebug_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'

# The screen's pixels per inch in the prefix (Wine's LogPixels): VINDREL_DPI, else Windows'
# default of 96. It is part of the prefix's stamp, so a prefix is never reused at another.
prefix_dpi=${VINDREL_DPI:-96}
# The suites check that the screen really has it.
export VINDREL_DPI=$prefix_dpi

# Wine's own fonts (MS Sans Serif, Marlett, Tahoma, ...). This Wine looks for them in its data
# folder's ../fonts (/usr/share/fonts), not in the folder that the fonts-wine package fills,
# and fontconfig does not read that folder either; fonts in the prefix's Fonts folder are always
# loaded. Without them every face falls back to DejaVu Sans, dialog texts come out wider than
# they were laid out for, and caption buttons show letters instead of Marlett's glyphs.
wine_font_dir() {
  local marlett
  marlett=$(dpkg-query -L fonts-wine 2>/dev/null | grep -m1 -i '/marlett\.ttf$' || true)
  if [ -z "$marlett" ]; then
    for marlett in /usr/share/wine/fonts/marlett.ttf /opt/wine*/share/wine/fonts/marlett.ttf; do
      [ -f "$marlett" ] && break
    done
  fi
  [ -f "$marlett" ] || return 1
  dirname "$marlett"
}

# Links every font file of Wine's font folder into the prefix's Fonts folder and drops links
# whose target has gone, so that the prefix follows the installed package.
link_wine_fonts() {
  local source fonts
  if ! source=$(wine_font_dir); then
    step_failed "link Wine's fonts into the prefix" 1 "Wine's own fonts are missing (package fonts-wine)"
    return 1
  fi
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  find "$fonts" -maxdepth 1 -xtype l -delete
  find "$source" -maxdepth 1 -xtype f -exec ln -sf -t "$fonts" {} +
}

# Makes the prefix (wineboot), with or without Wine's virtual desktop, at prefix_dpi, and
# reuses it later; a prefix of an older layout or another resolution is set up again, and the
# fonts are linked at every use.
# Each of its Wine commands has a bound, so that a Wine that hangs fails the step that hung.
# Usage: prepare_prefix DIR desktop|plain
wineboot_seconds=300 reg_seconds=120
prepare_prefix() {
  export WINEPREFIX=$1
  local mode=$2 stamp="$1/.vindrel-ready" want
  want=$(prefix_stamp)
  if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
    echo "wine-env: initialising Wine prefix $WINEPREFIX ($WINEARCH)" >&2
    mkdir -p "$WINEPREFIX"
    # Nor does anything use the menu entries that Wine writes for a prefix's programs into the
    # home: not at the start, nor at every session's start, where its boot would run it.
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" \
      quiet_step "initialise the Wine prefix" bounded_wine "$wineboot_seconds" wineboot -i || return 1
    # (Gone already where an older prefix is brought up to date.)
    bounded_wine "$reg_seconds" reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunServices' \
      /v winemenubuilder /f >/dev/null 2>&1 || true
    if [ "$mode" = desktop ]; then
      # Without a window manager Wine waits about 2 s for every captioned window it destroys;
      # inside its own virtual desktop that takes milliseconds and activation works as on Windows.
      quiet_step "set up Wine's virtual desktop" \
        bounded_wine "$reg_seconds" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f || return 1
      quiet_step "set up Wine's virtual desktop" \
        bounded_wine "$reg_seconds" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$wine_desktop_size" /f || return 1
    fi
    # A program that crashes ends at once, with Wine's one line naming the fault, and starts
    # no debugger: one in a session still starting can leave the suite waiting until CTest's
    # timeout. Both registry views, for the 32-bit processes of a 64-bit prefix.
    quiet_step "start no debugger for a crash" \
      bounded_wine "$reg_seconds" reg add "$aedebug_key" /v Debugger /t REG_SZ /d '' /f || return 1
    quiet_step "start no debugger for a crash (32-bit view)" \
      bounded_wine "$reg_seconds" reg add "$aedebug_key" /v Debugger /t REG_SZ /d '' /f /reg:32 || return 1
    # Always written, 96 too, so that the stamp tells what the prefix really has.
    quiet_step "set the prefix's pixels per inch" \
      bounded_wine "$reg_seconds" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$prefix_dpi" /f || return 1
    # The registry is saved when the wineserver ends; the next process reads the new value.
    quiet_step "save the prefix's registry" timeout 120 "$wine_server_program" -w || return 1
    remove_server_lock "$WINEPREFIX"
    echo "$want" >"$stamp"
  fi
  link_wine_fonts
}

# What tests, benchmarks and screenshots run in: a private Xvfb and the run's own prefix in
# Wine's virtual desktop, both ended when the calling script exits, whatever its outcome.
enter_test_desktop() {
  trap stop_wine_env EXIT
  trap 'exit 130' INT TERM
  start_xvfb || exit 1
  prepare_prefix "$VINDREL_BUILD/wineprefix" desktop || exit 1
}

# The suites' prefix: made once for the tree at prefix_dpi (a wineboot's time) by the CTest
# fixture wine_prefix and the build (tests/support/prefix-template.sh), then copied for each
# suite as a tree of hard links (milliseconds, no disk). Wine saves its registry files in
# place, so those are copied whole; any other template file changed in place through a copy is
# seen by its time, and the template made again. Making it takes the template's lock alone,
# copying it shares the lock with other copies, so runs side by side make it once and never
# copy it half made.
prefix_template=$VINDREL_BUILD/wineprefix-template-${prefix_dpi}dpi
template_lock_seconds=600

# Whether a file of the template changed after it was made (in place, through a copy).
template_changed() {
  local stamp=$prefix_template/.vindrel-ready
  [ -f "$stamp" ] && [ -n "$(find "$prefix_template" -type f -newer "$stamp" -print -quit)" ]
}

# Makes the template, or sees that it is current.
make_prefix_template() {
  local lock status=0 old_tmp
  exec {lock}>"$prefix_template.lock"
  if ! flock -w "$template_lock_seconds" -x "$lock"; then
    step_failed "make the suites' Wine prefix" 1 "another run held $prefix_template.lock for $template_lock_seconds s"
    exec {lock}>&-
    return 1
  fi
  if template_changed; then
    echo "wine-env: a file of $prefix_template changed after it was made: making it again" >&2
    # Nor is the folder of /tmp that Wine's server kept for it left behind.
    old_tmp=$(cat "$prefix_template/wineserver" 2>/dev/null || true)
    remove_server_lock "$prefix_template"
    rm -rf "$prefix_template"
    [ -z "$old_tmp" ] || rmdir "${TMPDIR:-/tmp}/$old_tmp" 2>/dev/null || true
  fi
  (prepare_prefix "$prefix_template" desktop) || status=$?
  exec {lock}>&-
  return "$status"
}

# A suite's own prefix at DIR, copied from the template, which must be current: making it is
# the fixture's, before the suites.
# Usage: copy_prefix_template DIR
copy_prefix_template() {
  local lock status=0 reg stamp=$prefix_template/.vindrel-ready why=""
  exec {lock}>"$prefix_template.lock"
  if ! flock -w "$template_lock_seconds" -s "$lock"; then
    step_failed "copy the suites' Wine prefix" 1 "another run held $prefix_template.lock for $template_lock_seconds s"
    exec {lock}>&-
    return 1
  fi
  if [ "$(cat "$stamp" 2>/dev/null)" != "$(prefix_stamp)" ]; then
    why="$prefix_template is not made, or not for this Wine and resolution (the fixture wine_prefix makes it)"
  elif template_changed; then
    why="a file of $prefix_template changed after it was made (the fixture wine_prefix makes it again)"
  elif ! cp -al "$prefix_template" "$1"; then
    why="from $prefix_template to $1"
  else
    for reg in "$prefix_template"/*.reg; do
      cp --remove-destination "$reg" "$1/" || why="its registry file $reg"
    done
  fi
  exec {lock}>&-
  [ -z "$why" ] || { step_failed "copy the suites' Wine prefix" 1 "$why"; status=1; }
  return "$status"
}

# Wine, and fontconfig under it, keep what they write under the home: for the suites, a folder
# of the tree, never the user's. Nor is the user's key of any display passed on: a suite's
# display is its own Xvfb, whose key its runner gives.
use_tree_home() {
  export HOME=$VINDREL_BUILD/wine-home
  export XDG_CACHE_HOME=$HOME/.cache XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
  unset XAUTHORITY
  mkdir -p "$HOME"
}

# Ends the Wine session of a prefix that is thrown away (a suite's): its processes killed,
# then again any that a dying one was starting, and its server last, each wait bounded. A Wine
# process whose server is gone ends its Windows threads but not a thread of its Unix side
# (winedevice.exe's USB driver polling, for one), and so lives on half-ended, holding its
# memory and descriptors: killed while its server still runs, a process ends whole, and one that
# a dying process was starting meanwhile is found by the next look and killed whole too.
# Nothing of the session is kept (asking its server to end them and save the registry takes
# most of a second), and Wine's lock folder for the prefix goes too.
# A prefix deleted under its session (by hand, say) still has its processes ended; its lock
# folder goes where LOCK names it (server_lock_name, read while the prefix was there).
# Usage: kill_wine_session PREFIX [LOCK]
kill_wine_session() {
  local prefix=$1 lock=${2:-} pids pid clients servers
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(prefix_pids "$prefix")
    [ -n "$pids" ] || break
    clients=() servers=()
    for pid in $pids; do
      case $(cat "/proc/$pid/comm" 2>/dev/null) in
        wineserver*) servers+=("$pid") ;;
        *) clients+=("$pid") ;;
      esac
    done
    [ ${#clients[@]} -gt 0 ] || clients=("${servers[@]}")
    kill -KILL "${clients[@]}" 2>/dev/null || true
    for pid in "${clients[@]}"; do wait_for_exit "$pid" 5 || true; done
  done
  if [ -d "$prefix" ] || [ -n "$lock" ]; then remove_server_lock "$prefix" "$lock"; fi
}

# The name of the lock folder that Wine's server keeps for a prefix.
# Usage: server_lock_name PREFIX
server_lock_name() {
  stat -c 'server-%D-%i' "$1" | awk -F- '{ printf "%s-%s-%x", $1, $2, $3 }'
}

# Removes the lock folder that Wine's server keeps for a prefix, in a folder of /tmp that the
# prefix's wineserver file names, once no server runs for it: one for each prefix ever used.
# That folder goes too once it is empty, unless it is the current template's (a copy of a
# template made since names an older one).
# Usage: remove_server_lock PREFIX [LOCK]
remove_server_lock() {
  local id=${2:-} tmp=${TMPDIR:-/tmp} named current
  [ -n "$id" ] || id=$(server_lock_name "$1")
  rm -rf "$tmp"/wine-*/"$id" "$tmp/.wine-$(id -u)/$id" 2>/dev/null || true
  named=$(cat "$1/wineserver" 2>/dev/null || true)
  current=$(cat "$prefix_template/wineserver" 2>/dev/null || true)
  if [ -n "$named" ] && [ "$named" != "$current" ]; then rmdir "$tmp/$named" 2>/dev/null || true; fi
}

# Ends the desktop that enter_test_desktop made, within about 20 s however its session ended
# (its Xvfb or its server gone, say). Its prefix is kept for the next run, so its server is
# asked to end the session and save the registry first, which takes under a second; whatever
# outlives that is killed.
stop_wine_env() {
  if [ -n "${WINEPREFIX:-}" ]; then
    timeout -k 1 5 "$wine_server_program" -k >/dev/null 2>&1 || true
    timeout -k 1 8 "$wine_server_program" -w >/dev/null 2>&1 || true
    kill_wine_session "$WINEPREFIX"
  fi
  end_xvfb
}
