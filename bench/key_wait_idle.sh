#!/usr/bin/env bash
# Processor time of the program while it waits for a key with the box blinking, as a share of
# one core (goal: under 1 %), headless. The program's own processor time is read from the
# scheduler once start-up is over and again SECONDS (default 10) later; the key then comes
# through a pipe.
# Usage: bench/key_wait_idle.sh [BUILD_DIR] [SECONDS] [extra kitvu options...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/kitvu.fnt" "$folder/"
cd "$folder"
mkfifo keys
"$build/kitvu" --display=none "$@" <keys >/dev/null &
pid=$!
exec 3>keys  # the program's input stays open, and empty, until the key
sleep 1      # start-up is over
before=$("$here/process_cpu_ns.sh" "$pid")
start=$(date +%s%N)
sleep "$seconds"
after=$("$here/process_cpu_ns.sh" "$pid")
end=$(date +%s%N)
printf '\033' >&3
exec 3>&-
wait "$pid"
awk -v cpu=$((after - before)) -v wall=$((end - start)) 'BEGIN {
    printf "waited %.2f s, processor %.3f ms: %.4f %% of one core\n",
        wall / 1e9, cpu / 1e6, 100 * cpu / wall }'
