# Sourced by the scripts that run programs under Wine: a fresh prefix inside
# the build folder, Xvfb started before the prefix's one persistent wineserver.
# Expects $build_dir; defines start_wine and stop_wine.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
export WINEPREFIX="$build_dir/wineprefix"

xvfb_pid=""

# With use_own_display=1 and a DISPLAY set, the windows show on that display.
start_wine() {
  local own=""
  if [ -n "${use_own_display:-}" ] && [ -n "${DISPLAY:-}" ]; then own=1; fi
  if [ -z "$own" ]; then
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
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
