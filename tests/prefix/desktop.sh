#!/usr/bin/env bash
# Starts the program that keeps Wine's desktop process up for the whole run
# (tests/window/desktop_keeper.c says why); the wineserver's end stops it.
# Expects build_dir and WINEPREFIX.
set -euo pipefail
wine "$build_dir/window/desktop_keeper.exe" >/dev/null 2>&1 &
for _ in $(seq 100); do  # this prefix's desktop process, not another run's
  for p in $(pgrep -f 'explorer.exe /desktop' || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then exit 0; fi
  done
  sleep 0.1
done
echo "no desktop process in $WINEPREFIX" >&2
exit 1
