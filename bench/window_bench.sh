#!/usr/bin/env bash
# Figures for the installer window under Wine and Xvfb, each beside the same
# figure for the window of an earlier commit, built on the side from that
# commit's own sources; runs of the two alternate.
#   - start to saved picture: a capture run ("--shot"), from starting wine to the
#     line that says the picture is saved, and to the end of the run;
#   - the pointer moving across an empty part of the open window: the window
#     process's CPU time per pointer event (50 events a second);
#   - the idle window: CPU seconds over 10 s.
# Usage: bench/window_bench.sh [build folder] [earlier commit, or "none"]
# The earlier commit defaults to the last one before frames were presented
# only when they change.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:-$here/build}")"
baseline="${2:-549e1b5}"

"$here/tools/setup.sh" "$build_dir"
"$here/tools/build.sh" "$build_dir"

# The earlier window, built once per commit into the build folder.
base_exe=""
if [ "$baseline" != "none" ]; then
  if commit="$(git -C "$here" rev-parse --verify --quiet "$baseline^{commit}")"; then
    base_dir="$build_dir/bench-baseline"
    if [ "$(cat "$base_dir/commit" 2>/dev/null || true)" != "$commit" ]; then
      echo "building the window of ${commit:0:12} for comparison…"
      rm -rf "$base_dir"
      mkdir -p "$base_dir/src" "$base_dir/build/_deps"
      git -C "$here" archive "$commit" | tar -x -C "$base_dir/src"
      # The Debian sources this build unpacked (ImGui, libdeflate), shared.
      for dep in "$build_dir/_deps"/*/; do ln -s "${dep%/}" "$base_dir/build/_deps/$(basename "$dep")"; done
      if "$base_dir/src/tools/build.sh" "$base_dir/build" -DVORNEL_TESTS=OFF; then
        echo "$commit" >"$base_dir/commit"
      else
        echo "the window of ${commit:0:12} does not build here: figures without comparison"
      fi
    fi
    if [ -f "$base_dir/commit" ]; then base_exe="$base_dir/build/Vornel-Installateur.exe"; fi
  else
    echo "no commit $baseline here: figures without comparison"
  fi
fi

wine_prefix=wineprefix-bench  # a test run on the same build keeps its own
. "$here/tools/wine-env.sh"
trap stop_wine EXIT
start_wine

python3 - "$build_dir" "$build_dir/Vornel-Installateur.exe" "$base_exe" "$xvfb_pid" <<'PY'
import os, pathlib, shutil, statistics, subprocess, sys, time
build, exe, base_exe, xvfb_pid = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
work = build / "bench-window"
shutil.rmtree(work, ignore_errors=True)
work.mkdir()
windows = lambda p: "Z:" + str(p).replace("/", "\\")
builds = [("now", exe)] + ([("before", base_exe)] if base_exe else [])
TICK = os.sysconf("SC_CLK_TCK")
RUNS, EVENTS, RATE, IDLE = 9, 300, 50, 10

def cpu(pid):
    """CPU seconds (user + system) a Linux process has used so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK

def capture(program, n):
    """Seconds from starting wine to the line that says the picture is saved, and to the end of the run."""
    shot = work / f"shot-{n}.png"
    start = time.perf_counter()
    run = subprocess.Popen(["wine", program, "--shot", windows(shot), "--state", "welcome"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # The pipe is read up to that line only: a helper process that Wine
    # starts may hold it open after the program has ended.
    line = run.stdout.readline()
    saved = time.perf_counter() - start
    code = run.wait()
    ended = time.perf_counter() - start
    run.stdout.close()
    if code != 0 or not line.startswith("capture enregistrée".encode()) or not shot.exists():
        sys.exit(f"capture run failed (exit code {code}): {line.decode(errors='replace')}")
    return saved, ended

def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True, timeout=60).stdout

def open_window(program, folder):
    window = subprocess.Popen(["wine", program, "--dir", windows(folder)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xid = xdotool("search", "--sync", "--onlyvisible", "--name", "^Installer Vornel$").split()[0]
    time.sleep(2)  # opened and settled
    geometry = dict(line.strip().split(": ", 1) for line in xdotool("getwindowgeometry", xid).splitlines()[1:])
    x, y = map(int, geometry["Position"].split(" ")[0].split(","))
    w, h = map(int, geometry["Geometry"].split("x"))
    # Wine draws the frame inside the X window: equal borders, a caption on top.
    border = (w - 560) // 2
    return window, (x + border, y + h - 380 - border)

def pointer_and_idle(program, folder):
    window, (cx, cy) = open_window(program, folder)
    try:
        # Between the second checkbox and the footer: nothing to hover there.
        y = cy + 285
        chain = []
        for i in range(EVENTS):
            chain += ["mousemove", cx + 100 + i, y, "sleep", 1 / RATE]
        xdotool("mousemove", cx + 99, y)
        time.sleep(1)
        before = cpu(window.pid), cpu(xvfb_pid)
        xdotool(*chain)
        time.sleep(0.5)
        after = cpu(window.pid), cpu(xvfb_pid)
        per_event = [(a - b) / EVENTS for a, b in zip(after, before)]
        xdotool("mousemove", 0, 0)  # off the window
        time.sleep(1)
        idle_before = cpu(window.pid)
        time.sleep(IDLE)
        idle = cpu(window.pid) - idle_before
    finally:
        window.kill()
        window.wait()
    return per_event, idle

for name, program in builds:
    capture(program, f"warm-{name}")  # the first window run loads Wine's libraries
times = {name: [] for name, _ in builds}
for n in range(RUNS):
    order = builds if n % 2 == 0 else builds[::-1]
    for name, program in order:
        times[name].append(capture(program, f"{name}-{n}"))
pointer = {name: pointer_and_idle(program, work / f"folder-{name}" / "Vornel") for name, program in builds}

def compare(figure, unit, scale, digits):
    now = figure("now")
    text = f"{now * scale:.{digits}f} {unit}"
    if base_exe:
        before = figure("before")
        ratio = f", {now / before:.2f}×" if before > 0 else ""
        text += f" (before: {before * scale:.{digits}f} {unit}{ratio})"
    return text

for i, figure in enumerate(["start to saved picture", "start to end of the run"]):
    median = lambda name: statistics.median(t[i] for t in times[name])
    print(f"{figure:27}median of {RUNS}: {compare(median, 's', 1, 3)}")
    print(f"  runs now:    " + " ".join(f"{t[i]:.3f}" for t in times["now"]))
    if base_exe:
        print(f"  runs before: " + " ".join(f"{t[i]:.3f}" for t in times["before"]))
print(f"pointer across the window  CPU per pointer event, window process: "
      f"{compare(lambda n: pointer[n][0][0], 'ms', 1000, 2)}")
print(f"                           and Xvfb: {compare(lambda n: pointer[n][0][1], 'ms', 1000, 2)}"
      f"  ({EVENTS} events at {RATE} a second)")
print(f"idle window                CPU seconds over {IDLE} s: {compare(lambda n: pointer[n][1], 's', 1, 2)}")
PY
