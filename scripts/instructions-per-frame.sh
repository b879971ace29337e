#!/usr/bin/env bash
# Host instructions per emulated frame, counted by valgrind's callgrind.
#
#   scripts/instructions-per-frame.sh [-n FRAMES] [-b BUILD_DIR] [-t TIMING] IMAGE
#
# Runs build/bin/orvandine-run on IMAGE for FRAMES frames (default 300) and
# for 0 frames; the difference divided by FRAMES leaves out start-up and
# shutdown. The frame is split by what the frame scheduler calls: the
# renderer (renderLine and the scroll steps), the CPU (runCpuCycles with the
# bus and every register handler it reaches, and the interrupt entries) and
# sound (the APU's run loops, the sample buffer and the sound output). The
# CPU's share per 6502 instruction counts every instruction the program runs,
# from a trace of the first 60 frames; wait loops run in one step count whole.
# With -t exact the exact timing model runs; its PPU and sound run inside the
# CPU's bus accesses, so only the total is given.
set -euo pipefail

frames=300
build=build
timing=classic
usage() {
  echo "usage: $0 [-n FRAMES] [-b BUILD_DIR] [-t classic|exact] IMAGE" >&2
  exit 2
}
while getopts "n:b:t:h" option; do
  case $option in
    n) frames=$OPTARG ;;
    b) build=$OPTARG ;;
    t) timing=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
image=$1
[[ $frames =~ ^[1-9][0-9]*$ ]] || usage
[[ $timing == classic || $timing == exact ]] || usage

if ! command -v valgrind >/dev/null || ! command -v callgrind_annotate >/dev/null; then
  echo "valgrind (with callgrind_annotate) is not installed" >&2
  exit 2
fi
runner=$build/bin/orvandine-run
[ -x "$runner" ] || { echo "no runner at $runner; build first" >&2; exit 2; }
[ -f "$image" ] || { echo "no image $image" >&2; exit 2; }

# Classic is the runner's own default: left out, older builds without the
# option can be measured too.
timing_option=()
[ "$timing" = classic ] || timing_option=(--timing "$timing")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints: total renderer cpu sound for one run of N frames.
measure() {
  local out=$work/$1.out
  if ! valgrind --tool=callgrind --callgrind-out-file="$out" "$runner" "${timing_option[@]}" --frames "$1" "$image" \
    >"$work/$1.log" 2>&1; then
    # A fault in the exit handlers still leaves a complete profile of the frames.
    grep -q "__run_exit_handlers" "$work/$1.log" || { cat "$work/$1.log" >&2; exit 1; }
    echo "warning: orvandine-run --frames $1 faulted at exit:" >&2
    grep -m 4 "==[0-9]*== \+\(Access\|at\|by\) " "$work/$1.log" >&2 || true
  fi
  callgrind_annotate --tree=calling --inclusive=yes "$out" 2>/dev/null | awk '
    function cost(line) { split(line, f, " "); gsub(",", "", f[1]); return f[1] + 0 }
    /PROGRAM TOTALS/ { total = cost($0) }
    / \*  / { scheduler = index($0, "core/frame_scheduler.cpp:") > 0 }
    / >   / {
      if (!scheduler || index($0, "core/frame_scheduler.cpp:")) next
      if ($0 ~ /:(renderLine|endLineScroll|startFrameScroll)\(/) renderer += cost($0)
      else if ($0 ~ /:(runCpuCycles|runCpuCyclesClocked|enterNmi|enterIrq)\(/) cpu += cost($0)
      else if ($0 ~ /:(apu[A-Z][A-Za-z]*|sampleBuffer[A-Za-z]*|fillSoundBuffer|earliestIrq)\(/)
        sound += cost($0)
    }
    END { printf "%.0f %.0f %.0f %.0f\n", total, renderer, cpu, sound }'
}

# The 6502 instructions a run of N frames executes: the lines of its trace,
# which steps through every instruction (wait loops included).
executed() {
  "$runner" "${timing_option[@]}" --frames "$1" --trace "$work/trace.$1" "$image" >/dev/null 2>&1 || true
  wc -l <"$work/trace.$1" 2>/dev/null || echo 0
  rm -f "$work/trace.$1"
}

read -r total0 renderer0 cpu0 sound0 < <(measure 0)
read -r totalN rendererN cpuN sound0N < <(measure "$frames")
# The trace grows by a line an instruction: a shorter run gives the same rate.
traced=$((frames < 60 ? frames : 60))
executed=0
[ "$timing" = exact ] || executed=$(($(executed "$traced") - $(executed 0)))

awk -v n="$frames" -v image="$image" -v traced="$traced" \
  -v timing="$timing" -v total=$((totalN - total0)) -v renderer=$((rendererN - renderer0)) \
  -v cpu=$((cpuN - cpu0)) -v sound=$((sound0N - sound0)) -v executed="$executed" '
  function line(name, value) {
    printf "%-10s %10.0f  %5.1f %%\n", name, value / n, 100 * value / total
  }
  BEGIN {
    printf "%s, %d frames, %s timing: host instructions per frame\n", image, n, timing
    line("total", total)
    if (timing == "exact") exit
    line("renderer", renderer)
    line("cpu", cpu)
    line("sound", sound)
    line("other", total - renderer - cpu - sound)
    if (executed > 0)
      printf "cpu per 6502 instruction: %.1f (%.0f instructions per frame)\n",
        (cpu / n) / (executed / traced), executed / traced
  }'
