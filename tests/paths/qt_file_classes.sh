#!/bin/sh
# Qt's file classes turn bytes of a name that are not UTF-8 into U+FFFD and so
# look at another file; so does QUrl::toLocalFile. The code that handles the
# user's files goes through platform/Paths instead, and so do the system's own
# file calls: only the Paths files make them. A use that does not touch a
# user's file is listed, with its reason, in qt_file_classes.allowed.
set -eu
. "$(dirname "$0")/../support/allow_list.sh"
root=$1
allowed=$(dirname "$0")/qt_file_classes.allowed
classes='QFile|QFileInfo|QDir|QDirIterator|QSaveFile|QLockFile|QTemporaryFile|QTemporaryDir'
calls='stat|lstat|fstatat|open|openat|opendir|rename|renameat|renameat2|unlink|unlinkat|rmdir|mkdir|mkdirat|access|faccessat|statvfs|utimensat|link|symlink|readlink|chmod|chown|truncate|mkstemp|mkostemp|fopen|realpath|chdir'
status=0

# Every entry names a file, a use and a reason.
check_allow_list "$allowed" "$root" "a use" '' 'uses %s' || status=1

# file<TAB>line<TAB>use for every use the rule is about.
tab=$(printf '\t')
uses() {
    cd "$root"
    {
        grep -rnowE "$classes" src/conversion src/cli src/filelist src/platform || true
        grep -rnoE 'toLocalFile\(' src || true
        grep -rnoE "(^|[^A-Za-z0-9_])(::|std::)($calls)\(" src | grep -v '^src/platform/Paths' || true
    } | sed -E "s/^([^:]*):([0-9]+):[^A-Za-z:]*([A-Za-z:_]*[A-Za-z0-9_]+)\(?$/\1$tab\2$tab\3/"
}

found=$(uses)
echo "$found" | {
    bad=0
    while IFS="$tab" read -r file line use; do
        [ -n "$file" ] || continue
        if ! awk -F'\t' -v f="$file" -v u="$use" '$1 == f && $2 == u { ok = 1 } END { exit !ok }' "$allowed"; then
            echo "$file:$line: $use on a path; use the helpers of platform/Paths.h" >&2
            bad=1
        fi
    done
    exit "$bad"
} || status=1

[ "$status" -eq 0 ] && echo "no Qt file class or system file call on a user's path"
exit "$status"
