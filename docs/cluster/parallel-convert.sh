#!/bin/bash
# Converts an archive on shared storage with GNU parallel: one shard of the
# batch per job slot, on the SSH hosts given, each with a journal of its own.
#
# Usage: parallel-convert.sh SHARDS SSHLOGINS SHARED SOURCES OUT [OPTION...]
#   SHARDS     how many shards to cut the batch into (one job each)
#   SSHLOGINS  parallel's --sshlogin list: "4/node1,4/node2" runs 4 jobs on each
#              node; ":" is this machine
#   SHARED     the shared folder, mounted at the same path on every host
#   SOURCES    the sources' folder, relative to SHARED
#   OUT        the output folder, relative to SHARED
#   OPTION     further larkspan-convert options (for example --to docx)
# Rerun it with the same arguments after a failure: --existing skip converts
# only what is missing. The journals are in SHARED/journals.
set -euo pipefail

if (($# < 5)); then
    sed -n '2,15p' "$0" >&2
    exit 2
fi
shards=$1 logins=$2 shared=$3 sources=$4 out=$5
shift 5

mkdir -p "$shared/$out" "$shared/journals"
# Exit status of parallel: the number of jobs that failed. A shard with files
# that failed ends with 1; their lines in its journal say why.
parallel --sshlogin "$logins" --workdir "$shared" --line-buffer \
    "${LARKSPAN_CONVERT:-larkspan-convert}" --shard "{}/$shards" --jobs 1 --existing skip \
    --journal "journals/shard-{}.jsonl" --out "$out" "$@" "$sources" \
    ::: $(seq 0 $((shards - 1)))
