#!/bin/bash
# Converts one generated set three ways and prints the time per file side by
# side: the window's run (its fixed two-second wait taken out), one
# `soffice --headless --convert-to doc` call for the whole set, and the bare
# load + store loop on one warm office (the limit).
# Usage: bench/window-route/run.sh BUILD_FOLDER [SMALL [LARGE]]
set -euo pipefail
build=$(readlink -f "$1")
small=${2:-50}
large=${3:-5}
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d /tmp/larkspan-route-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
# Start-up asks for an application for Word documents.
mkdir -p "$work/data/applications"
printf '[Desktop Entry]\nType=Application\nName=Bench Word\nExec=true %%f\nMimeType=application/msword;\n' \
    > "$work/data/applications/bench-word.desktop"
printf '[Default Applications]\napplication/msword=bench-word.desktop\n' > "$work/mimeapps.list"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work HOME=$work

python3 "$here/../convert/make_set.py" "$work/set" "$small" "$large" > /dev/null

per_file() {  # milliseconds, files -> ms per file
    awk -v ms="$1" -v n="$2" 'BEGIN { printf "%.1f", ms / n }'
}
now_ms() { date +%s%3N; }

printf '%-8s %6s %14s %22s %14s\n' set files "window run" "soffice --convert-to" "warm limit"
for set in small large; do
    files=$(ls "$work/set/$set"/*.odt | wc -l)

    run=$("$build/bench/larkspan_route_bench" "$work/set/$set")
    run_ms=$(sed -E 's/.* ([0-9.]+) ms per file after the first.*/\1/' <<< "$run")

    mkdir -p "$work/soffice-out"
    start=$(now_ms)
    soffice --headless --norestore "-env:UserInstallation=file://$work/soffice-profile" \
        --convert-to doc --outdir "$work/soffice-out" "$work/set/$set"/*.odt > /dev/null 2>&1
    soffice_ms=$(( $(now_ms) - start ))

    limit=$("$build/bench/larkspan_convert_limit" "$work/set/$set")
    limit_s=$(sed -nE 's/^limit: .* in ([0-9.]+) s.*/\1/p' <<< "$limit")
    limit_ms=$(awk -v s="$limit_s" 'BEGIN { printf "%.0f", s * 1000 }')

    printf '%-8s %6d %11s ms %19s ms %11s ms\n' "$set" "$files" "$run_ms" \
        "$(per_file "$soffice_ms" "$files")" "$(per_file "$limit_ms" "$files")"
done
echo "(soffice --convert-to includes its own start; the window run and the limit start their office before timing)"
