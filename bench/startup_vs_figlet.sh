#!/usr/bin/env bash
# Start-up of the program side by side with figlet rendering one word: a headless run that ends
# at once (`kitvu --display=none --keys='<Esc>'`, in a scratch folder with a copy of the font).
# The two commands take turns in rounds, so that a change in the machine's load falls on both;
# the figures are the medians of the wall times of every run, and their ratio.
#
#   bench/startup_vs_figlet.sh [BUILD_FOLDER]    (default: build; needs hyperfine, figlet, jq)
#   KITVU_STARTUP_ROUNDS (default 10) rounds of KITVU_STARTUP_RUNS (default 30) runs each.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${KITVU_STARTUP_ROUNDS:-10}
runs=${KITVU_STARTUP_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kitvu.fnt" "$work/"
cd "$work"

kitvu="$build/kitvu --display=none --keys=<Esc>"
figlet="figlet kitvu"
for ((round = 1; round <= rounds; ++round)); do
    # Without a shell between, so that only the commands themselves are timed. Its warnings
    # about outliers are left out; a failing command shows what hyperfine said.
    if ! hyperfine --shell=none --style=none --warmup 3 --runs "$runs" \
        --export-json "round-$round.json" "$kitvu" "$figlet" >hyperfine.log 2>&1; then
        cat hyperfine.log >&2
        exit 1
    fi
done

# The median of every run of one command over all rounds, in milliseconds.
median() {
    jq -s --arg command "$1" '[.[].results[] | select(.command == $command) | .times[]]
        | sort | (length / 2 | floor) as $half
        | if length % 2 == 1 then .[$half] else (.[$half - 1] + .[$half]) / 2 end * 1000' \
        round-*.json
}
kitvu_ms=$(median "$kitvu")
figlet_ms=$(median "$figlet")
awk -v k="$kitvu_ms" -v f="$figlet_ms" -v n=$((rounds * runs)) 'BEGIN {
    printf "kitvu --display=none --keys=<Esc>: %.2f ms\n", k
    printf "figlet kitvu:                      %.2f ms\n", f
    printf "kitvu / figlet: %.2f (medians of %d runs each, taking turns)\n", k / f, n
}'
