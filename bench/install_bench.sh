#!/usr/bin/env bash
# Benchmark, not a test: builds the installer around an application image of
# the real one's size and make-up, then times silent installs under Wine.
# Usage: bench/install_bench.sh [build folder, default build-bench] [runs, default 7]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build-bench}")"
runs="${2:-7}"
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
"$here/tools/build.sh" "$build_dir" -DVORNEL_APP_EXE="$image" -DVORNEL_TESTS=OFF

. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine

python3 - "$build_dir" "$image" "$runs" <<'PY'
import os, pathlib, shutil, statistics, subprocess, sys, time
build, image, runs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
exe = build / "Vornel-Installateur.exe"
stream = (build / "generated" / "payload.zlib").stat().st_size
work = build / "bench-runs"

def run(folder):
    """Wall time and peak resident set of one installer run into `folder`."""
    log, rss = work / "output.txt", work / "rss.txt"
    # /usr/bin/time is the measuring parent: a child forked from this Python
    # would start with Python's own resident set as its peak.
    args = ["/usr/bin/time", "-f", "%M", "-o", str(rss), "wine", str(exe),
            "--silent", "--no-shortcuts", "--no-registry", "--dir",
            "Z:" + str(folder).replace("/", "\\") if folder else ""]
    with open(log, "wb") as sink:
        start = time.perf_counter()
        code = subprocess.call(args, stdout=sink, stderr=subprocess.STDOUT)
        wall = time.perf_counter() - start
    peak_kib = int(rss.read_text().split()[-1])
    return wall, peak_kib / 1024, code, log.read_text(errors="replace")

shutil.rmtree(work, ignore_errors=True)
work.mkdir()
expected = image.read_bytes()
times, peaks = [], []
for n in range(runs + 1):  # the first run warms Wine's caches and is not counted
    folder = work / f"run-{n}" / "Vornel"
    wall, peak, code, out = run(folder)
    if code != 0 or (folder / "Vornel.exe").read_bytes() != expected:
        sys.exit(f"install run {n} failed (exit code {code}):\n{out}")
    shutil.rmtree(folder.parent)
    if n > 0:
        times.append(wall)
        peaks.append(peak)
_, idle_peak, idle_code, _ = run(None)  # refused at once: the empty folder
size = exe.stat().st_size
print(f"application image        {image.stat().st_size:,} bytes, zlib stream {stream:,} bytes")
print(f"installer size           {size:,} bytes")
print(f"installer minus stream   {size - stream:,} bytes")
print(f"install wall time        median {statistics.median(times):.3f} s over {runs} runs "
      f"(min {min(times):.3f}, max {max(times):.3f}); from starting wine to its exit, "
      f"wineserver already running, each into a fresh folder")
print(f"peak memory              median {statistics.median(peaks):.1f} MiB (max {max(peaks):.1f}): "
      f"peak resident set (Linux ru_maxrss, /usr/bin/time %M) of the Wine process that runs the installer, "
      f"Wine's loader and DLLs included")
print(f"  for comparison         {idle_peak:.1f} MiB for the same installer refusing an empty folder "
      f"at once (exit code {idle_code})")
PY
