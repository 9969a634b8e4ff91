#!/usr/bin/env bash
# Builds everything and runs every test under Wine, in a fresh prefix.
# Usage: tools/test.sh [build folder] [ctest arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"
shift || true

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"

. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine
# Further preparation of the prefix that some tests need.
for step in "$here"/tests/prefix/*.sh; do
  [ -e "$step" ] && build_dir="$build_dir" bash "$step"
done

ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 300 "$@"
