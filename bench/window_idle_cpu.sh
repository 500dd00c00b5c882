#!/bin/sh
# Processor time that the program spends idling in its window: the main loop's blinking key
# wait, measured over ten seconds under a virtual X server once start-up is over, from the
# program's own counters (bench/process_cpu_ns.sh). The goal is under 1 % of a core.
#
#   bench/window_idle_cpu.sh [BUILD_FOLDER]    (default: build; needs xvfb-run and xdotool)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${KITVU_IDLE_SECONDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kitvu.fnt" "$work/"
cd "$work"

xvfb-run -a sh -c '
    seconds=$1 cpu_ns=$2
    "$0" --display=window < /dev/null & pid=$!
    window=$(xdotool search --sync --pid "$pid" --name "^kitvu$" | head -n 1)
    sleep 2
    before=$("$cpu_ns" "$pid"); start=$(date +%s%N)
    sleep "$seconds"
    after=$("$cpu_ns" "$pid"); end=$(date +%s%N)
    xdotool windowfocus --sync "$window" key Escape
    wait "$pid"
    awk -v cpu=$((after - before)) -v wall=$((end - start)) "BEGIN {
        printf \"window idle: %.1f ms of processor time in %.1f s, %.3f %% of a core\n\",
            cpu / 1e6, wall / 1e9, 100 * cpu / wall }"
' "$build/kitvu" "$seconds" "$here/process_cpu_ns.sh"
