#!/usr/bin/env bash
# Wine's powershell.exe is a stub that does nothing; the tests need one that
# shows how it was started and answers as they ask. Expects build_dir and
# WINEPREFIX.
set -euo pipefail
folder="$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0"
mkdir -p "$folder"
# Removed first: the stub may be a link into Wine's own files.
rm -f "$folder/powershell.exe"
cp "$build_dir/fake_powershell/powershell.exe" "$folder/powershell.exe"
