# What the render benches share; sourced by them, never run.

# N random level-one hanzi, PER to a line, from a fixed seed (the same text every run).
hanzi() {
    LC_ALL=C awk -v total="$1" -v per="$2" 'BEGIN {
        for (lead = 176; lead <= 215; ++lead)
            for (trail = 161; trail <= 254; ++trail)
                if (lead < 215 || trail <= 249) code[n++] = sprintf("%c%c", lead, trail)
        srand(1)
        for (i = 1; i <= total; ++i) {
            printf "%s", code[int(rand() * n)]
            if (i % per == 0) printf "\n"
        }
        if (total % per != 0) printf "\n"
    }' | iconv -f GB2312 -t UTF-8
}

# The median of the numbers in FILE, one a line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# ROUNDS rounds of hyperfine over the COMMANDS, RUNS runs of each a round, the commands taking
# turns, into round-N.json in the current folder; a command that fails shows what hyperfine
# said (its warnings about outliers are left out otherwise).
#   hyperfine_rounds ROUNDS RUNS COMMAND...
hyperfine_rounds() {
    local rounds=$1 runs=$2 round
    shift 2
    for ((round = 1; round <= rounds; ++round)); do
        if ! hyperfine --shell=none --style=none --warmup 3 --runs "$runs" \
            --export-json "round-$round.json" "$@" >hyperfine.log 2>&1; then
            cat hyperfine.log >&2
            return 1
        fi
    done
}

# Over all rounds of hyperfine_rounds: the median wall time of COMMAND in milliseconds.
rounds_median_ms() {
    jq -s --arg c "$1" '[.[].results[] | select(.command == $c) | .times[]]
        | sort | (length / 2 | floor) as $h
        | (if length % 2 == 1 then .[$h] else (.[$h - 1] + .[$h]) / 2 end) * 1000' round-*.json
}

# Over all rounds: the median of the ratios of COMMAND's runs to REFERENCE's runs at the same
# place of the same round.
rounds_median_ratio() {
    jq -s --arg c "$1" --arg f "$2" '[.[] | (.results[] | select(.command == $c) | .times)
            as $k | (.results[] | select(.command == $f) | .times) as $g
            | range(0; [$k, $g] | map(length) | min) | $k[.] / $g[.]]
        | sort | (length / 2 | floor) as $h
        | if length % 2 == 1 then .[$h] else (.[$h - 1] + .[$h]) / 2 end' round-*.json
}
