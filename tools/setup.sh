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
  cmake ninja-build dpkg-dev fonts-inter python3 time googletest procps
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Dear ImGui comes from Debian's source package, so apt needs source entries.
# When the machine has none, they are derived from its own binary entries
# (same archives, suites, components and keyring), which keeps the setup
# working behind a mirror and on the next release.
sources_d=/etc/apt/sources.list.d
deb822_entries() {
  local f
  for f in "$sources_d"/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "") {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
          if (comps != "") print "Components: " comps
          if (signed != "") print "Signed-By: " signed
          print ""
        }
        types = uris = suites = comps = signed = enabled = key = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (key == "signed-by") signed = signed "\n" $0; next }
      /^[A-Za-z-]+:/ {
        key = tolower(substr($0, 1, index($0, ":") - 1)); val = substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", val)
        if (key == "types") types = val; else if (key == "uris") uris = val
        else if (key == "suites") suites = val; else if (key == "components") comps = val
        else if (key == "signed-by") signed = val; else if (key == "enabled") enabled = tolower(val)
      }
      END { flush() }' "$f"
  done
}
one_line_entries() {
  local f
  for f in /etc/apt/sources.list "$sources_d"/*.list; do
    [ -f "$f" ] && sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f"
  done
}
need_update=0
if ! grep -Eqs '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list "$sources_d"/*.list "$sources_d"/*.sources; then
  entries="$(deb822_entries)"
  if [ -n "$entries" ]; then
    printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$sources_d/vornel-src.sources" >/dev/null
  fi
  entries="$(one_line_entries)"
  if [ -n "$entries" ]; then
    printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$sources_d/vornel-src.list" >/dev/null
  fi
  need_update=1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_update" -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Unpacks Debian's source package $1 into the build's _deps/$1, unless the file
# $2 of it is there already, and checks that the line $3 (a grep pattern) of
# that file names the version the project is built with.
unpack_source_package() {
  local package="$1" root="$build_dir/_deps/$1" marker="$2" version="$3" dsc
  if [ ! -f "$root/$marker" ]; then
    mkdir -p "$root-src"
    (cd "$root-src" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 || apt-get source -qq --download-only "$package")
    dsc="$(ls "$root-src/${package}"_*.dsc | head -n1)"
    rm -rf "$root"
    dpkg-source --no-check -x "$dsc" "$root" >/dev/null
  fi
  if ! grep -q "$version" "$root/$marker"; then
    echo "setup: $root is not the version the build expects ($version)" >&2
    exit 1
  fi
}

# Dear ImGui 1.86, and libdeflate 1.14 (no mingw build is packaged: the build
# compiles its decompressor with the cross compiler).
unpack_source_package imgui imgui.h 'IMGUI_VERSION               "1.86"'
unpack_source_package libdeflate libdeflate.h 'LIBDEFLATE_VERSION_STRING\s*"1.14"'
