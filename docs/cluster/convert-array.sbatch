#!/bin/bash
# A Slurm job array converting an archive on shared storage: one array task per
# shard. Submit from the shared folder: sbatch convert-array.sbatch
# Slurm opens each task's output file before the script runs, so it goes into
# the submit folder, which exists (journals/ is made by the first task).
# Change --array to 0-(N-1) for N shards; the shard count comes from Slurm.
#SBATCH --job-name=larkspan-convert
#SBATCH --array=0-15
#SBATCH --cpus-per-task=2
#SBATCH --mem=4G
#SBATCH --time=04:00:00
#SBATCH --output=slurm-%A_%a.out
#SBATCH --requeue
set -uo pipefail

mkdir -p journals converted
# The offices' profiles on the node's own disk, not on the shared storage.
export XDG_CACHE_HOME="${TMPDIR:-/tmp}/larkspan-cache-${SLURM_JOB_ID:-0}-${SLURM_ARRAY_TASK_ID:-0}"

larkspan-convert --shard "${SLURM_ARRAY_TASK_ID}/${SLURM_ARRAY_TASK_COUNT}" \
    --jobs "${SLURM_CPUS_PER_TASK:-1}" --existing skip \
    --journal "journals/shard-${SLURM_ARRAY_TASK_ID}.jsonl" --out converted sources
status=$?
rm -rf "$XDG_CACHE_HOME"
# 1 means some files failed: the journal names them, and running the task again
# would fail them again. Anything else (a usage error, a signal) is passed on.
if ((status == 1)); then exit 0; fi
exit "$status"
