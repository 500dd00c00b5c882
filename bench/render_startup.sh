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
source "$(dirname "$0")/bench_common.sh"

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
hyperfine_rounds "$rounds" "$runs" "$figlet" "${commands[@]}"


echo "| command | build | median | against figlet hello |"
echo "|---|---|---|---|"
printf '| %s | | %.2f ms | |\n' "$figlet" "$(rounds_median_ms "$figlet")"
for command in "${commands[@]}"; do
    which=now
    [[ -n $before && $command == "$before/"* ]] && which=before
    shown=${command#"$build/"}
    shown=${shown#"${before:-//}/"}
    printf '| %s | %s | %.2f ms | %.2f× |\n' "$shown" "$which" "$(rounds_median_ms "$command")" \
        "$(rounds_median_ratio "$command" "$figlet")"
done
echo "(medians of $((rounds * runs)) runs each, the commands taking turns)"
