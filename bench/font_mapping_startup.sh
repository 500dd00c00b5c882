#!/usr/bin/env bash
# Start-up of `kitvu render 你好` with kitvu.fnt mapped (as the program does) against the same
# program reading the font whole, to weigh the mapping against its one risk (a font cut short
# by another program while a run reads it, which the mapping answers with a message of its own).
# READ_BUILD is a build of the same tree whose readFontFile (src/batch/render_fonts.cpp) skips the
# mapping, so that every font goes to the loader that reads it. The two take turns in every
# round; the ratio is the median of the paired ratios of read to mapped at the same place of the
# same round, beside the median wall times.
#
#   bench/font_mapping_startup.sh MAPPED_BUILD READ_BUILD
#   (needs hyperfine, jq) KITVU_STARTUP_ROUNDS (default 10) rounds of KITVU_STARTUP_RUNS
#   (default 30) runs each.
set -euo pipefail

mapped=$(cd "$1" && pwd)
read=$(cd "$2" && pwd)
rounds=${KITVU_STARTUP_ROUNDS:-10}
runs=${KITVU_STARTUP_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Each build with its own font, given by name, so that neither looks elsewhere first.
first="$mapped/kitvu render --font=$mapped/kitvu.fnt 你好"
second="$read/kitvu render --font=$read/kitvu.fnt 你好"
for ((round = 1; round <= rounds; ++round)); do
    if ! hyperfine --shell=none --style=none --warmup 3 --runs "$runs" \
        --export-json "round-$round.json" "$first" "$second" >hyperfine.log 2>&1; then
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
    jq -s --arg a "$1" --arg b "$2" '[.[] | (.results[] | select(.command == $a) | .times)
            as $x | (.results[] | select(.command == $b) | .times) as $y
            | range(0; [$x, $y] | map(length) | min) | $x[.] / $y[.]]
        | sort | (length / 2 | floor) as $h
        | if length % 2 == 1 then .[$h] else (.[$h - 1] + .[$h]) / 2 end' round-*.json
}

echo "| kitvu.fnt | median | against mapped |"
echo "|---|---|---|"
printf '| mapped | %.3f ms | |\n' "$(median_ms "$first")"
printf '| read whole | %.3f ms | %.3f× |\n' "$(median_ms "$second")" "$(median_ratio "$second" "$first")"
echo "(medians of $((rounds * runs)) runs each, the two taking turns)"
