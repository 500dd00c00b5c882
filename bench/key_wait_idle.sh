#!/usr/bin/env bash
# Processor time of the program while it waits for a key with the box blinking, as a share of
# one core (goal: under 1 %). The key comes through a pipe after SECONDS (default 10).
# Usage: bench/key_wait_idle.sh [BUILD_DIR] [SECONDS] [extra kitvu options...]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
shift 2 || true
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/kitvu.fnt" "$folder/"
cd "$folder"
TIMEFORMAT='%U %S %R'
measured=$( { time ( sleep "$seconds"; printf '\033' ) | "$build/kitvu" --display=none "$@" >/dev/null; } 2>&1 )
read -r user system real <<<"$measured"
awk -v u="$user" -v s="$system" -v r="$real" \
    'BEGIN { printf "waited %.2f s, processor %.3f s (user %.3f, system %.3f): %.3f %% of one core\n", r, u + s, u, s, 100 * (u + s) / r }'
