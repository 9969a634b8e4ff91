# Sourced by the scripts that run programs under Wine: a fresh prefix inside
# the build folder, Xvfb started before the prefix's one persistent wineserver.
# Expects $build_dir, and $wine_prefix when the caller needs a prefix of its
# own (tools/run.sh beside a test run on the same build folder); defines
# start_wine and stop_wine.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
export WINEPREFIX="$build_dir/${wine_prefix:-wineprefix}"

xvfb_pid=""

# With use_own_display=1 and a DISPLAY set, the windows show on that display.
start_wine() {
  local own=""
  if [ -n "${use_own_display:-}" ] && [ -n "${DISPLAY:-}" ]; then own=1; fi
  if [ -z "$own" ]; then
    # Xvfb picks a free display itself and writes its number to the pipe:
    # probing lock files races with other runs on the same machine.
    local fifo n=""
    fifo="$(mktemp -u "${TMPDIR:-/tmp}/vornel-xvfb.XXXXXX")"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 20 n <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$n" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start: no display for the window tests" >&2
      return 1
    fi
    export DISPLAY=":$n"
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine wineboot -i >/dev/null 2>&1
  if [ -z "$own" ]; then
    # No window manager under Xvfb: unmanaged windows close without a 2 s wait.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  fi
}

stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
