#!/usr/bin/env bash
# A picture of the program in cell mode as a real terminal shows it: tmux runs the program,
# 中 and 国 are picked as in the headless example of docs/interactive.md, the pane is captured and rendered to PNG.
# Usage: tools/screenshots/terminal_cells_shot.sh [BUILD_DIR] [OUT.png]   (default: build docs/terminal-cells.png)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(realpath -m "${2:-docs/terminal-cells.png}")
folder=$(mktemp -d)
socket="kitvu-shot-$$"
tmux_() { LC_ALL=C.UTF-8 tmux -u -f /dev/null -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
cp "$build/kitvu.fnt" "$folder/"
tmux_ new-session -d -s shot -x 80 -y 30 -c "$folder" \
    "$build/kitvu --display=terminal --terminal=cells; sleep 60"
for _ in $(seq 100); do
    tmux_ capture-pane -p -t shot | grep -q 'SAVE TO' && break
    sleep 0.05
done
for key in C-z Right Right Right Right F C-g Right Right Right I; do
    tmux_ send-keys -t shot "$key"
    sleep 0.2
done
# A moment in which the main loop's box is shown: reverse video in row 25.
for _ in $(seq 40); do
    tmux_ capture-pane -p -e -t shot >"$folder/capture"
    sed -n 25p "$folder/capture" | grep -q $'\e\[7m' && break
    sleep 0.05
done
mkdir -p "$(dirname "$out")"
"$build/kitvu_terminal_capture_png" 30 80 "$out" "$build/kitvu.fnt" <"$folder/capture"
echo "wrote $out"
