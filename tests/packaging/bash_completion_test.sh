#!/usr/bin/env bash
# The bash completion of packaging/kitvu.bash-completion, as bash-completion runs it: options
# from --help, and the values of the options that take a fixed set.
# Usage: bash_completion_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1/packaging/kitvu.bash-completion"
PATH=$2:$PATH
failures=0

# The completions of LINE (the cursor at its end), sorted, on one line.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    # compopt only works inside a real completion; here it just complains.
    _kitvu kitvu "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local got
    got=$(complete_line "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' completes to '$got', not '$2'" >&2
        failures=$((failures + 1))
    fi
}

expect 'kitvu --disp' '--display='
expect 'kitvu --display ' 'none terminal window'
expect 'kitvu --display=t' 'terminal'
expect 'kitvu --terminal=' 'auto cells kitty sixel'
expect 'kitvu --v' '--version'
expect 'kitvu --keys ' ''
expect 'kitvu -' '--display= --font= --help --keys= --screenshot= --terminal= --version'
expect 'kitvu ' 'font render'
expect 'kitvu render --sty' '--style='
expect 'kitvu render --style ' 'braille half pixels quadrant wide'
expect 'kitvu render --face=' 'as-typed hongkong japanese simplified traditional'
expect 'kitvu render --border=' 'ascii double heavy rounded single'
expect 'kitvu render --rotate ' '180 270 90'
expect 'kitvu render --color=a' 'always auto'
expect 'kitvu render --fg ' ''
expect 'kitvu font --exp' '--export='
expect 'kitvu font --export=' 'bdf flf'

expect 'kitvu font --chars ' 'all font'
expect 'kitvu font --face=j' 'japanese'

# Every option of a command that the man page lists (a test keeps those lists the table's),
# and no other, is offered after "kitvu -", "kitvu render -" and "kitvu font -".
for command in kitvu render font; do
    listed=$(sed -n "/^\\.\\\\\" BEGIN $command options/,/^\\.\\\\\" END $command options/p" \
        "$1/docs/kitvu.1" | grep -E '^\.(B|BR|BI) ' | grep -oE '\\-\\-[a-z\\-]+' |
        sed 's/\\-/-/g' | sort -u)
    line="kitvu $command -"
    [[ $command == kitvu ]] && line='kitvu -'
    offered=$(complete_line "$line" | tr ' ' '\n' | sed 's/[=[].*//' | sort)
    [[ -n $listed ]] || {
        echo "FAIL: no $command options found in the man page" >&2
        failures=$((failures + 1))
    }
    if [[ $offered != "$listed" ]]; then
        echo "FAIL: '$line' offers" $offered "; the man page lists" $listed >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
