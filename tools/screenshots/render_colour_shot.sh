#!/usr/bin/env bash
# Pictures of kitvu render in colour as a 24-bit terminal shows them, for the README: the
# output of each command, escape sequences and all, rendered to PNG with Unifont's glyphs.
# Usage: tools/screenshots/render_colour_shot.sh [BUILD_DIR] [DOCS_DIR]   (default: build docs)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
docs=$(realpath -m "${2:-docs}")
mkdir -p "$docs"
shot() {
    local out=$1
    shift
    local art
    art=$(COLORTERM=truecolor TERM=xterm-256color "$build/kitvu" render --font="$build/kitvu.fnt" \
        --color=always "$@")
    local rows columns
    rows=$(printf '%s\n' "$art" | wc -l)
    columns=$(printf '%s\n' "$art" | sed 's/\x1b\[[0-9;]*m//g' | wc -L)
    # Without the last line's end, which would scroll the first row out.
    printf '%s' "$art" |
        "$build/kitvu_colour_capture_png" "$rows" "$columns" "$docs/$out" /usr/share/unifont/unifont.hex
    echo "wrote $docs/$out"
}
shot render-rainbow-border.png --rainbow --border=rounded 你好
shot render-metal-rotate.png --metal --rotate=90 汉字
