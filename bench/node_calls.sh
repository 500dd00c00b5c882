#!/usr/bin/env bash
# The npm package per call, `kitvu.render('你好')`, against `figlet.textSync('hello')` of the
# figlet npm package (pinned in bench/node/package-lock.json, installed there for this bench
# alone) and against `kitvu render 你好` run as a process from Node; and the package's start,
# require + `await kitvu.ready`, against figlet's require and first textSync. The ways take turns
# in every round (bench/node/calls.mjs); medians, and the medians of the rounds' ratios. Goals:
# the call no slower than figlet.textSync, and ready under 100 ms.
#
#   bench/node_calls.sh [NPM_BUILD] [NATIVE_BUILD]     (after scripts/npm-package; build-npm/)
#   KITVU_NODE_ROUNDS (default 15) rounds
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
npm_build=$(cd "${1:-$here/../build-npm}" && pwd)
native=$(cd "${2:-$(sed -n 's/^KITVU_NATIVE_BUILD:PATH=//p' "$npm_build/CMakeCache.txt")}" && pwd)

stamp="$here/node/node_modules/.package-lock.json"
if [[ ! -f $stamp || $here/node/package-lock.json -nt $stamp ]]; then
    (cd "$here/node" && npm ci --no-audit --no-fund --silent)
fi
node "$here/node/calls.mjs" "$npm_build/npm/kitvu" "$native/kitvu" "${KITVU_NODE_ROUNDS:-15}"
