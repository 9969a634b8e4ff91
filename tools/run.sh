#!/usr/bin/env bash
# Builds the installer and opens its window under Wine, on the install
# screen for a demo folder of the build. Without a display there is nobody to
# click: the window then opens on Xvfb and takes a picture of itself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"

use_own_display=1  # the user's screen when there is one, else Xvfb
wine_prefix=wineprefix-run  # a test run on the same build keeps its own
. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine
# Wine has neither Inter nor Segoe UI; Debian's Inter stands in for what a
# Windows machine has, under the names the installer looks for.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/fonts/opentype/inter/Inter-Regular.otf "$fonts/Inter-Regular.ttf"
cp /usr/share/fonts/opentype/inter/Inter-SemiBold.otf "$fonts/Inter-SemiBold.ttf"
demo="Z:$(echo "$build_dir/demo" | tr / '\\')"
if [ -n "$xvfb_pid" ]; then
  shot="$build_dir/demo-install.png"
  echo "no DISPLAY: the window opens on Xvfb and saves a picture of itself"
  wine "$build_dir/Vornel-Installateur.exe" --dir "$demo" --shot "Z:$(echo "$shot" | tr / '\\')" && code=0 || code=$?
  echo "picture of the install screen: $shot"
else
  wine "$build_dir/Vornel-Installateur.exe" --dir "$demo" && code=0 || code=$?
fi
echo "exit code: $code"
