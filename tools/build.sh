#!/usr/bin/env bash
# Configures and builds everything for Windows x86-64 with mingw-w64.
# Usage: tools/build.sh [build folder] [extra CMake arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
shift || true
if [ ! -f "$build_dir/build.ninja" ] || [ "$#" -gt 0 ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DVORNEL_IMGUI_DIR="$build_dir/_deps/imgui" "$@" >/dev/null
fi
cmake --build "$build_dir" -- -k 0 >"$build_dir/build.log" 2>&1 || { grep -E 'error|FAILED' -A3 "$build_dir/build.log" | head -80; exit 1; }
