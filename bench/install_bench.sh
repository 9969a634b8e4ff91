#!/usr/bin/env bash
# Benchmark, not a test: builds the installer around an application image of
# the real one's size and make-up, and an NSIS installer (zlib, one file) of
# the same image, then times silent installs of both under Wine, interleaved
# in one prefix, and prints medians, ratios, peak memory and sizes.
# Usage: bench/install_bench.sh [build folder, default build-bench] [rounds, default 9]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build-bench}")"
runs="${2:-9}"
image="$build_dir/bench-image/Vornel.exe"

# 13,531,648 bytes: Wine's own PE files, with a fifth of incompressible bytes
# (a seeded generator, so every run builds the same image) standing in for the
# compressed assets a real application carries. Its zlib stream is about 5.7 MB.
mkdir -p "$(dirname "$image")"
python3 - "$image" <<'PY'
import glob, pathlib, random, sys
SIZE, BLOCK, SHARE = 13_531_648, 65536, 0.2
out = pathlib.Path(sys.argv[1])
if out.exists() and out.stat().st_size == SIZE:
    sys.exit(0)
pe = bytearray()
for dll in sorted(glob.glob("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.dll")):
    pe += pathlib.Path(dll).read_bytes()
    if len(pe) >= SIZE:
        break
noise = random.Random(13531648).randbytes(SIZE)
image, i, j, step = bytearray(), 0, 0, int(BLOCK * SHARE / (1 - SHARE))
while len(image) < SIZE:
    image += pe[i:i + BLOCK] + noise[j:j + step]
    i, j = i + BLOCK, j + step
out.write_bytes(bytes(image[:SIZE]))
PY

"$here/tools/setup.sh" "$build_dir"
# The comparison installer's compiler, for the bench only.
if ! command -v makensis >/dev/null; then
  sudo_cmd=(); if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nsis >/dev/null
fi
"$here/tools/build.sh" "$build_dir" -DVORNEL_APP_EXE="$image" -DVORNEL_TESTS=OFF

# The NSIS installer: zlib, the one file, silent with /S.
nsis_dir="$build_dir/bench-nsis"
mkdir -p "$nsis_dir"
cat >"$nsis_dir/vornel.nsi" <<NSI
Unicode true
Target amd64-unicode
SetCompressor zlib
RequestExecutionLevel user
Name "Vornel"
OutFile "$nsis_dir/nsis-installer.exe"
InstallDir "\$LOCALAPPDATA\Programs\Vornel"
Section
  SetOutPath "\$INSTDIR"
  File "$image"
SectionEnd
NSI
makensis -V1 "$nsis_dir/vornel.nsi" >/dev/null

# A program that holds one hidden window: it keeps Wine's desktop process
# (explorer.exe /desktop) running, which NSIS would otherwise start cold.
cat >"$nsis_dir/keep_desktop.c" <<'C'
#include <windows.h>
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show) {
    (void)instance; (void)previous; (void)command; (void)show;
    if (!CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL)) return 1;
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
C
x86_64-w64-mingw32-gcc-posix -O2 -municode -mwindows "$nsis_dir/keep_desktop.c" -o "$nsis_dir/keep_desktop.exe"

. "$here/tools/wine-env.sh"
keeper_pid=""
finish() {
  if [ -n "$keeper_pid" ]; then kill "$keeper_pid" 2>/dev/null || true; fi
  stop_wine
}
trap finish EXIT
start_wine
wine "$nsis_dir/keep_desktop.exe" >/dev/null 2>&1 &
keeper_pid=$!
desktop=""
for _ in $(seq 50); do  # this prefix's desktop process, not another run's
  for p in $(pgrep -f 'explorer.exe /desktop' || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then desktop=$p; fi
  done
  [ -n "$desktop" ] && break
  sleep 0.1
done
if [ -z "$desktop" ]; then echo "no desktop process in $WINEPREFIX" >&2; exit 1; fi

python3 - "$build_dir" "$image" "$runs" <<'PY'
import os, pathlib, shutil, statistics, subprocess, sys, time
build, image, runs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
ours = build / "Vornel-Installateur.exe"
nsis = build / "bench-nsis" / "nsis-installer.exe"
stream = (build / "generated" / "payload.zlib").stat().st_size
work = build / "bench-runs"
MiB = 1 << 20

def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")

def run(program, folder):
    """Wall time, CPU time and peak resident set of one silent install into `folder`."""
    log, rss = work / "output.txt", work / "rss.txt"
    if program == "ours":
        args = ["wine", str(ours), "--silent", "--no-shortcuts", "--no-registry",
                "--dir", windows_path(folder) if folder else ""]
    else:
        args = ["wine", str(nsis), "/S", "/D=" + windows_path(folder)]
    # /usr/bin/time is the measuring parent: a child forked from this Python
    # would start with Python's own resident set as its peak. Its rusage, read
    # here, holds the CPU time of the installer's process.
    with open(log, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(rss)] + args,
                                 stdout=sink, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    peak = int(rss.read_text().split()[-1]) / 1024
    return wall, usage.ru_utime + usage.ru_stime, peak, child.returncode, log.read_text(errors="replace")

shutil.rmtree(work, ignore_errors=True)
work.mkdir()
expected = image.read_bytes()
figures = {"ours": [], "nsis": []}
for n in range(runs + 1):  # round 0 warms Wine's caches and is not counted
    # Alternate which goes first so that neither always runs on the other's warm caches.
    for program in (("ours", "nsis") if n % 2 else ("nsis", "ours")):
        folder = work / f"{program}-{n}" / "Vornel"
        wall, cpu, peak, code, out = run(program, folder)
        installed = folder / "Vornel.exe"
        if code != 0 or not installed.exists() or installed.read_bytes() != expected:
            sys.exit(f"{program} install {n} failed (exit code {code}):\n{out}")
        shutil.rmtree(folder.parent)
        if n > 0:
            figures[program].append((wall, cpu, peak))
_, _, idle_peak, idle_code, _ = run("ours", None)  # refused at once: the empty folder

def median(program, i):
    return statistics.median(f[i] for f in figures[program])

size, nsis_size = ours.stat().st_size, nsis.stat().st_size
image_size = image.stat().st_size
peak_budget = (2 * image_size + size) / MiB + 16
print(f"application image        {image_size:,} bytes, zlib stream {stream:,} bytes")
print(f"installer size           {size:,} bytes (NSIS installer {nsis_size:,} bytes)")
print(f"installer minus stream   {size - stream:,} bytes (goal at most 1,300,000)")
print(f"rounds                   {runs}, each one install by each installer into a fresh folder, interleaved, "
      f"in one Wine prefix with its wineserver and a desktop process already running")
for label, i, goal in (("wall time", 0, 0.5), ("CPU time", 1, 0.6)):
    a, b = median("ours", i), median("nsis", i)
    print(f"{label:<25}median ours {a:.3f} s, NSIS {b:.3f} s: ratio {a / b:.2f} (goal at most {goal}); "
          f"ours min {min(f[i] for f in figures['ours']):.3f}, max {max(f[i] for f in figures['ours']):.3f}")
print("                         wall: from starting wine to its exit; CPU: user + system time of the "
      "installer's process")
print(f"peak memory              median ours {median('ours', 2):.1f} MiB (max {max(f[2] for f in figures['ours']):.1f}), "
      f"NSIS {median('nsis', 2):.1f} MiB; goal at most 2 x image + installer + 16 MiB = {peak_budget:.1f} MiB")
print(f"                         peak resident set (Linux ru_maxrss, /usr/bin/time %M) of the Wine process "
      f"that runs the installer, Wine's loader and DLLs included")
print(f"  for comparison         {idle_peak:.1f} MiB for our installer refusing an empty folder "
      f"at once (exit code {idle_code})")
PY
