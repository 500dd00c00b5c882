#!/bin/sh
# Processor time that the program spends idling in its window: the main loop's blinking key
# wait, measured over ten seconds under a virtual X server. The goal is under 1 % of a core.
#
#   bench/window_idle_cpu.sh [BUILD_FOLDER]    (default: build; needs xvfb-run and xdotool)
set -eu

build=$(cd "${1:-build}" && pwd)
seconds=${KITVU_IDLE_SECONDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kitvu.fnt" "$work/"
cd "$work"

# Processor time of every thread of a process so far, in nanoseconds.
cat > cpu_ns.sh <<'SCRIPT'
total=0
for task in /proc/$1/task/*; do
    read -r ns _ < "$task/schedstat" && total=$((total + ns))
done
echo "$total"
SCRIPT

xvfb-run -a sh -c '
    seconds=$1
    "$0" --display=window < /dev/null & pid=$!
    window=$(xdotool search --sync --pid "$pid" --name "^kitvu$" | head -n 1)
    sleep 2
    before=$(sh cpu_ns.sh "$pid"); start=$(date +%s%N)
    sleep "$seconds"
    after=$(sh cpu_ns.sh "$pid"); end=$(date +%s%N)
    xdotool windowfocus --sync "$window" key Escape
    wait "$pid"
    awk -v cpu=$((after - before)) -v wall=$((end - start)) "BEGIN {
        printf \"window idle: %.1f ms of processor time in %.1f s, %.3f %% of a core\n\",
            cpu / 1e6, wall / 1e9, 100 * cpu / wall }"
' "$build/kitvu" "$seconds"
