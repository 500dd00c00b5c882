#!/usr/bin/env bash
# Start-up of `kitvu render` on a word of hanzi and a word of Latin, side by side with
# `figlet hello` in one run, and the same two commands of an earlier build (the program as it
# was before, given as BEFORE); then `kitvu render --face=traditional 你好` apart, which opens
# OpenCC and its dictionaries (only that face does). The commands take turns in every round;
# each ratio is the median of the paired ratios to figlet's run at the same place of the same
# round, beside the median wall times. A new build should start no slower than the old one.
#
#   bench/render_startup.sh [BUILD_FOLDER] [BEFORE_BUILD_FOLDER]
#   (needs hyperfine, figlet, jq) KITVU_STARTUP_ROUNDS (default 10) rounds of
#   KITVU_STARTUP_RUNS (default 30) runs each.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rounds=${KITVU_STARTUP_ROUNDS:-10}
runs=${KITVU_STARTUP_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Without a shell between (hyperfine --shell=none splits on blanks, so no argument holds one).
figlet="figlet hello"
commands=("$build/kitvu render 你好" "$build/kitvu render Hello")
if [[ -n $before ]]; then
    commands+=("$before/kitvu render 你好" "$before/kitvu render Hello")
fi
commands+=("$build/kitvu render --face=traditional 你好")
for ((round = 1; round <= rounds; ++round)); do
    if ! hyperfine --shell=none --style=none --warmup 3 --runs "$runs" \
        --export-json "round-$round.json" "$figlet" "${commands[@]}" >hyperfine.log 2>&1; then
        cat hyperfine.log >&2
        exit 1
    fi
done

median_ms() {
    jq -s --arg c "$1" '[.[].results[] | select(.command == $c) | .times[]]
        | sort | (length / 2 | floor) as $h
        | (if length % 2 == 1 then .[$h] else (.[$h - 1] + .[$h]) / 2 end) * 1000' round-*.json
}
median_ratio() {
    jq -s --arg c "$1" --arg f "$figlet" '[.[] | (.results[] | select(.command == $c) | .times)
            as $k | (.results[] | select(.command == $f) | .times) as $g
            | range(0; [$k, $g] | map(length) | min) | $k[.] / $g[.]]
        | sort | (length / 2 | floor) as $h
        | if length % 2 == 1 then .[$h] else (.[$h - 1] + .[$h]) / 2 end' round-*.json
}

echo "| command | build | median | against figlet hello |"
echo "|---|---|---|---|"
printf '| %s | | %.2f ms | |\n' "$figlet" "$(median_ms "$figlet")"
for command in "${commands[@]}"; do
    which=now
    [[ -n $before && $command == "$before/"* ]] && which=before
    shown=${command#"$build/"}
    shown=${shown#"${before:-//}/"}
    printf '| %s | %s | %.2f ms | %.2f× |\n' "$shown" "$which" "$(median_ms "$command")" \
        "$(median_ratio "$command")"
done
echo "(medians of $((rounds * runs)) runs each, the commands taking turns)"
