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
