#!/usr/bin/env bash
# The phrase faces' tables (kitvu.faces) against OpenCC itself on every real-text corpus of
# bench/text_corpus.py (simplified, traditional, Japanese, Korean: millions of characters of
# translation catalogues, manual pages and poems), and on OpenCC's own test phrases: each file
# goes through the face stage of the simplified, Taiwan and Hong Kong faces once with the tables
# and once with OpenCC, cut into runs as `kitvu render` cuts it, and every run must come out
# byte for byte the same. Prints the characters compared, the runs that differ (the first few
# on standard error) and the nanoseconds per character of each converter; fails when any differ.
#
#   bench/faces_vs_opencc.sh [BUILD_FOLDER] [FILE...]    (default: build; the corpora are made
#   into BUILD_FOLDER/text-corpus when missing; more FILEs are compared too)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
shift || true
cmake --build "$build" --target kitvu_face_compare >/dev/null
corpus="$build/text-corpus"
[[ -f $corpus/simplified.txt ]] || python3 "$root/bench/text_corpus.py" "$corpus" >&2
exec "$build/bench/kitvu_face_compare" "$corpus"/simplified.txt "$corpus"/traditional.txt \
    "$corpus"/japanese.txt "$corpus"/korean.txt "$root/tests/data/faces/sample.txt" "$@"
