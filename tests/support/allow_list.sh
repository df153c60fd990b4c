# Shared by the checks that keep a project rule's exceptions as data: a list of
# file<TAB>entry<TAB>reason lines, '#' starting a comment.
#
# check_allow_list LIST ROOT NOUN PREFIX STALE
#   Every entry must give an entry and a reason, and its file under ROOT must
#   still hold PREFIX followed by the entry: an exception that no longer applies
#   is dropped, not left to excuse a later one. NOUN names the entry in the
#   message about a missing field ("a use"); STALE says what the file no longer
#   does, with %s for the entry ('uses %s'). Returns 1 when an entry is faulty.
check_allow_list() {
    local list="$1" root="$2" noun="$3" prefix="$4" stale="$5"
    local name faulty=0 file entry reason
    name=$(basename "$list")
    while IFS='	' read -r file entry reason; do
        case $file in '#'* | '') continue ;; esac
        if [ -z "$entry" ] || [ -z "$reason" ]; then
            echo "$name: $file needs $noun and a reason" >&2
            faulty=1
        elif ! grep -qF -- "$prefix$entry" "$root/$file" 2>/dev/null; then
            # shellcheck disable=SC2059 # the format is the caller's own wording
            printf "%s: %s no longer $stale; drop the entry\n" "$name" "$file" "$entry" >&2
            faulty=1
        fi
    done <"$list"
    return "$faulty"
}
