#!/bin/sh
# Makes docs/window.png: the program's window at its starting size, a few characters picked,
# read back from a virtual X server.
#
#   tools/screenshots/window_screenshot.sh [BUILD_FOLDER] [OUTPUT.png]
#   (default: build and docs/window.png; needs xvfb-run and xdotool, and the targets kitvu
#   and kitvu_window_grab built)
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
output=${2:-$repo/docs/window.png}
case $output in /*) ;; *) output=$(pwd)/$output ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kitvu.fnt" "$work/"
cd "$work"

xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    "$0" --display=window < /dev/null & pid=$!
    window=$(xdotool search --sync --pid "$pid" --name "^kitvu$" | head -n 1)
    sleep 1
    # Ctrl+H jumps to the section of H, then three picks; the box shows right after a key.
    xdotool windowfocus --sync "$window" key --delay 100 ctrl+h a e k
    sleep 0.1
    "$1" "$window" "$2"
    xdotool key Escape
    wait "$pid"
' "$build/kitvu" "$build/kitvu_window_grab" "$output"
echo "wrote $output"
