#!/usr/bin/env bash
# Start-up of the program side by side with figlet rendering one word, three ways:
#   kitvu --version                          the bare start and end of the process
#   kitvu render 你好                        text to art on standard output
#   kitvu --display=none --keys='<Esc>'      a headless run of the interactive program that
#                                            ends at once (in a scratch folder with the font)
#   kitvu render --size=32 中国              an outline through the typeface module, and
#   kitvu render --size=12 中国              a bitmap strike, and
#   kitvu render --typeface=kai 中国         a Kai outline at 16, each with fontconfig's answer
#                                            kept from the warm-up runs (a cache of its own)
#   kitvu render --face=traditional 为什么   the phrase faces: Taiwan's forms,
#   kitvu render --face=hongkong 为什么      Hong Kong's, and
#   kitvu render --face=simplified 為什麼    simplified
# each against `figlet hello`. All the commands take turns in every round, so that a change in
# the machine's load falls on all; each ratio is the median of the paired ratios (a kitvu run
# over the figlet run of the same place in the same round), and the medians of the wall times
# are shown beside it. Goals: 1.0, 1.2, 1.7, 2.0 for each typeface row, and 2.0, 2.0 and 1.5 for
# the faces.
#
#   bench/startup_vs_figlet.sh [BUILD_FOLDER]    (default: build; needs hyperfine, figlet, jq)
#   KITVU_STARTUP_ROUNDS (default 10) rounds of KITVU_STARTUP_RUNS (default 30) runs each.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

build=$(cd "${1:-build}" && pwd)
rounds=${KITVU_STARTUP_ROUNDS:-10}
runs=${KITVU_STARTUP_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kitvu.fnt" "$work/"
cd "$work"
# The typeface rows keep fontconfig's answers here, not in the user's cache.
export XDG_CACHE_HOME="$work/cache"

# Without a shell between, so that only the commands themselves are timed; hyperfine's
# --shell=none splits on blanks, so no argument holds one.
figlet="figlet hello"
commands=("$build/kitvu --version" "$build/kitvu render 你好" "$build/kitvu --display=none --keys=<Esc>"
    "$build/kitvu render --size=32 中国" "$build/kitvu render --size=12 中国"
    "$build/kitvu render --typeface=kai 中国" "$build/kitvu render --face=traditional 为什么"
    "$build/kitvu render --face=hongkong 为什么" "$build/kitvu render --face=simplified 為什麼")
goals=(1.0 1.2 1.7 2.0 2.0 2.0 2.0 2.0 1.5)
hyperfine_rounds "$rounds" "$runs" "$figlet" "${commands[@]}"


printf '%-45s %9s %8s %6s\n' "command (against: $figlet)" "median" "ratio" "goal"
printf '%-45s %6.2f ms\n' "$figlet" "$(rounds_median_ms "$figlet")"
for i in "${!commands[@]}"; do
    command=${commands[$i]}
    shown=${command#"$build/"}
    printf '%-45s %6.2f ms %7.2f× %5s×\n' "$shown" "$(rounds_median_ms "$command")" \
        "$(rounds_median_ratio "$command" "$figlet")" "${goals[$i]}"
done
echo "(medians of $((rounds * runs)) runs each, the ${#commands[@]} commands and figlet taking turns)"
