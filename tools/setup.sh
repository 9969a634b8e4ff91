#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, and unpacks
# the Debian source packages of Dear ImGui and libdeflate into the build tree. Safe to run again: it
# only does what is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 libstb-dev
  wine wine64 xvfb xauth xdotool x11-utils
  cmake ninja-build dpkg-dev unicode-data fonts-inter python3 time googletest
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

src_list=/etc/apt/sources.list.d/debian-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Dear ImGui 1.86, from Debian's source package, unpacked beside the build.
imgui_root="$build_dir/_deps/imgui"
if [ ! -f "$imgui_root/imgui.h" ]; then
  mkdir -p "$build_dir/_deps/imgui-src"
  (cd "$build_dir/_deps/imgui-src" && apt-get source -qq --download-only imgui >/dev/null 2>&1 || apt-get source -qq --download-only imgui)
  dsc="$(ls "$build_dir"/_deps/imgui-src/imgui_*.dsc | head -n1)"
  rm -rf "$imgui_root"
  dpkg-source --no-check -x "$dsc" "$imgui_root" >/dev/null
fi
if ! grep -q 'IMGUI_VERSION               "1.86"' "$imgui_root/imgui.h"; then
  echo "setup: $imgui_root is not Dear ImGui 1.86" >&2
  exit 1
fi

# libdeflate 1.14, from Debian's source package (no mingw build is packaged):
# the build compiles its decompressor with the cross compiler.
deflate_root="$build_dir/_deps/libdeflate"
if [ ! -f "$deflate_root/libdeflate.h" ]; then
  mkdir -p "$build_dir/_deps/libdeflate-src"
  (cd "$build_dir/_deps/libdeflate-src" && apt-get source -qq --download-only libdeflate >/dev/null 2>&1 || apt-get source -qq --download-only libdeflate)
  dsc="$(ls "$build_dir"/_deps/libdeflate-src/libdeflate_*.dsc | head -n1)"
  rm -rf "$deflate_root"
  dpkg-source --no-check -x "$dsc" "$deflate_root" >/dev/null
fi
if ! grep -q 'LIBDEFLATE_VERSION_STRING\s*"1.14"' "$deflate_root/libdeflate.h"; then
  echo "setup: $deflate_root is not libdeflate 1.14" >&2
  exit 1
fi
