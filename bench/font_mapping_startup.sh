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
source "$(dirname "$0")/bench_common.sh"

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
hyperfine_rounds "$rounds" "$runs" "$first" "$second"


echo "| kitvu.fnt | median | against mapped |"
echo "|---|---|---|"
printf '| mapped | %.3f ms | |\n' "$(rounds_median_ms "$first")"
printf '| read whole | %.3f ms | %.3f× |\n' "$(rounds_median_ms "$second")" "$(rounds_median_ratio "$second" "$first")"
echo "(medians of $((rounds * runs)) runs each, the two taking turns)"
