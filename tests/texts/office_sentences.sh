#!/bin/sh
# What the user reads about the office is worded once, in
# src/conversion/office/OfficeTexts, for both fronts. This finds sentences
# written anywhere else: in the office's folder every literal that starts with a
# capital letter and has a space, elsewhere such a literal that names the office.
# An exception is listed, with its reason, in office_sentences.allowed.
set -eu
. "$(dirname "$0")/../support/allow_list.sh"
root=$1
allowed=$(dirname "$0")/office_sentences.allowed
status=0

# Every entry names a file, the start of its sentence and a reason.
check_allow_list "$allowed" "$root" "a sentence" '"' 'says "%s"' || status=1

found=$(cd "$root" && find src -name '*.cpp' -o -name '*.h' | sort | xargs awk '
    FNR == 1 {
        own = FILENAME ~ /\/OfficeTexts\.(h|cpp)$/
        office = FILENAME ~ /^src\/conversion\/office\//
    }
    own || /^[ \t]*(\/\/|\*|#include)/ { next }
    {
        rest = $0
        while (match(rest, /"([^"\\]|\\.)*"/)) {
            text = substr(rest, RSTART + 1, RLENGTH - 2)
            rest = substr(rest, RSTART + RLENGTH)
            if (text !~ /^[A-Z][^ ]* /) continue
            if (office || tolower(text) ~ /(^|[^a-z])office([^a-z]|$)/)
                print FILENAME "\t" FNR "\t" text
        }
    }')
printf '%s\n' "$found" | {
    bad=0
    while IFS='	' read -r file line text; do
        [ -n "$file" ] || continue
        if ! awk -F'\t' -v f="$file" -v t="$text" '
                $1 == f && index(t, $2) == 1 { ok = 1 } END { exit !ok }' "$allowed"; then
            printf '%s:%s: "%s": an office sentence belongs in office/OfficeTexts\n' \
                "$file" "$line" "$text" >&2
            bad=1
        fi
    done
    exit "$bad"
} || status=1

[ "$status" -eq 0 ] && echo "every office sentence is in OfficeTexts"
exit "$status"
