#!/usr/bin/env bash
# Builds the installer and opens its window under Wine, on the install
# screen for a demo folder of the build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"

use_own_display=1  # the user's screen when there is one, else Xvfb
. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine
demo="Z:$(echo "$build_dir/demo" | tr / '\\')"
if [ -n "$xvfb_pid" ]; then echo "no DISPLAY: the window opens on Xvfb $DISPLAY (Ctrl+C ends it)"; fi
wine "$build_dir/Vornel-Installateur.exe" --dir "$demo" && code=0 || code=$?
echo "exit code: $code"
