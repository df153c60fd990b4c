#!/bin/sh
# Qt's file classes turn bytes of a name that are not UTF-8 into U+FFFD and so
# look at another file. The code that handles the user's files goes through
# platform/Paths instead; a use that does not touch a user's file is listed,
# with its reason, in qt_file_classes.allowed.
set -eu
root=$1
allowed=$(dirname "$0")/qt_file_classes.allowed
classes='QFile|QFileInfo|QDir|QDirIterator|QSaveFile|QLockFile|QTemporaryFile|QTemporaryDir'
status=0

# Every entry names a file, a class and a reason.
while IFS='	' read -r file class reason; do
    case $file in '#'* | '') continue ;; esac
    if [ -z "$class" ] || [ -z "$reason" ]; then
        echo "qt_file_classes.allowed: $file needs a class and a reason" >&2
        status=1
    elif ! grep -qwE "$class" "$root/$file" 2>/dev/null; then
        echo "qt_file_classes.allowed: $file no longer uses $class; drop the entry" >&2
        status=1
    fi
done <"$allowed"

found=$(cd "$root" && grep -rnowE "$classes" src/conversion src/cli src/filelist || true)
echo "$found" | {
    bad=0
    while IFS=: read -r file line class; do
        [ -n "$file" ] || continue
        if ! awk -F'\t' -v f="$file" -v c="$class" '$1 == f && $2 == c { ok = 1 } END { exit !ok }' "$allowed"; then
            echo "$file:$line: $class on a path; use the helpers of platform/Paths.h" >&2
            bad=1
        fi
    done
    exit "$bad"
} || status=1

[ "$status" -eq 0 ] && echo "no Qt file class on a user's path"
exit "$status"
