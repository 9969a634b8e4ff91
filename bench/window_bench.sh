#!/usr/bin/env bash
# Figures for the installer window under Wine and Xvfb: the CPU time that an
# idle window uses over 10 seconds, and the time from start to a saved
# capture. Usage: bench/window_bench.sh [build folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"
. "$here/tools/wine-env.sh"
idle_pid=""
finish() {
  if [ -n "$idle_pid" ]; then kill "$idle_pid" 2>/dev/null || true; fi
  stop_wine
}
trap finish EXIT
start_wine

exe="$build_dir/Vornel-Installateur.exe"
out="$build_dir/bench-window"
rm -rf "$out" && mkdir -p "$out"
win_out="Z:$(echo "$out" | tr / '\\')"
ticks="$(getconf CLK_TCK)"

# CPU seconds (user + system) a Linux process has used so far.
cpu_seconds() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }

wine "$exe" --shot "$win_out\\warm-up.png" >/dev/null  # the first window run loads Wine's libraries
for i in 1 2 3; do
  start=$(date +%s.%N)
  wine "$exe" --shot "$win_out\\shot-$i.png" --state welcome >/dev/null
  end=$(date +%s.%N)
  printf 'start to saved picture, run %d: %.2f s\n' "$i" "$(echo "$end - $start" | bc)"
done

wine "$exe" --dir "$win_out\\Vornel" &
idle_pid=$!
sleep 3  # opened and settled
server_pid=""
for p in $(pgrep -x wineserver || true); do  # this prefix's server, not another run's
  if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then server_pid=$p; fi
done
window_before=$(cpu_seconds "$idle_pid")
server_before=$([ -n "$server_pid" ] && cpu_seconds "$server_pid" || echo 0)
sleep 10
window_after=$(cpu_seconds "$idle_pid")
server_after=$([ -n "$server_pid" ] && cpu_seconds "$server_pid" || echo 0)
printf 'idle window, CPU seconds over 10 s: %.2f (wineserver: %.2f)\n' \
  "$(echo "$window_after - $window_before" | bc)" "$(echo "$server_after - $server_before" | bc)"
