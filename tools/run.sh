#!/usr/bin/env bash
# Builds the installer and runs it under Wine: a silent install into a demo
# folder of the build, printing its progress lines.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"

. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine
demo="Z:$(echo "$build_dir/demo" | tr / '\\')"
wine "$build_dir/Vornel-Installateur.exe" --silent --no-shortcuts --no-registry --dir "$demo"
echo "exit code: $?"
ls -l "$build_dir/demo"
