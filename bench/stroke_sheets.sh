#!/usr/bin/env bash
# Sheets to judge small outlines by eye: about the 100 commonest hanzi of modern text, and
# 永和九年，岁在癸丑, at 12, 14 and 16 pixels in each typeface, each size drawn by a build from
# before a change (when given) above the same drawn by this build, every pixel 2 x 2.
#
#   bench/stroke_sheets.sh BUILD [BEFORE_BUILD] [OUT_FOLDER]   (default OUT_FOLDER: docs/strokes)
#
# Writes OUT_FOLDER/strokes-kai.png, -song.png, -hei.png (the default Hei: WenQuanYi Zen Hei's
# own bitmaps at these sizes) and -hei-outline.png (WenQuanYi Zen Hei's outline).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD [BEFORE_BUILD] [OUT_FOLDER]}" && pwd)
before=${2:-}
[[ -n $before ]] && before=$(cd "$before" && pwd)
out=${3:-$here/../docs/strokes}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"

text='永和九年，岁在癸丑
的一是不了人我在有他这中大来上国个到说们为子和你地出道
也时年得就那要下以生会自着去之过家学对可她里后小么心多天
而能好都然没日于起还发成事只作当想看文无开手十用主行方又
如前所本见经头面公同三已老从动两长'

sheet() {
    local name=$1 typeface=$2 pictures=() n=0
    for size in 12 14 16; do
        for kind in before after; do
            local program=$build/kitvu
            if [[ $kind == before ]]; then
                [[ -n $before ]] || continue
                program=$before/kitvu
            fi
            n=$((n + 1))
            "$build/kitvu" render --format=png --width=0 "$typeface $size px, $kind" \
                >"$work/$n-label.png"
            "$program" render --format=png --width=0 --size="$size" --typeface="$typeface" \
                "$text" >"$work/$n.png" 2>/dev/null
            pictures+=("$work/$n-label.png" "$work/$n.png")
        done
    done
    python3 "$here/png_sheet.py" "$out/strokes-$name.png" 2 "${pictures[@]}"
    echo "$out/strokes-$name.png"
}

sheet kai kai
sheet song song
sheet hei hei
sheet hei-outline 'WenQuanYi Zen Hei'
