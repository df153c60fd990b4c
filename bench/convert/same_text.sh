#!/bin/sh
# Converts the same documents N times with larkspan-convert while every core is
# kept busy, and prints how many different texts catdoc and wvText read from
# each document's Word files: 1 means every run wrote the same text.
# Usage: same_text.sh LARKSPAN_CONVERT RUNS DOCUMENT...
set -eu
convert=$1 runs=$2
shift 2
work=$(mktemp -d)
trap 'kill $burners 2>/dev/null || true; rm -rf "$work"' EXIT
burners=""
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    burners="$burners $!"
done
for run in $(seq "$runs"); do
    mkdir -p "$work/$run"
    "$convert" --jobs 2 --out "$work/$run" "$@" >/dev/null
done
for document in "$@"; do
    name=$(basename "${document%.*}")
    catdoc_texts=$(for run in $(seq "$runs"); do catdoc "$work/$run/$name.doc" | md5sum; done | sort -u | wc -l)
    wv_texts=$(for run in $(seq "$runs"); do
        wvText "$work/$run/$name.doc" "$work/text" >/dev/null 2>&1; md5sum < "$work/text"
    done | sort -u | wc -l)
    echo "$name: $runs runs, $catdoc_texts text(s) by catdoc, $wv_texts by wvText"
done
