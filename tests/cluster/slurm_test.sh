#!/bin/bash
# Submits docs/cluster/convert-array.sbatch to a one-node Slurm cluster started
# here from Debian's packages (munged, slurmctld, slurmd on loopback ports, all
# state in a temporary folder): a 4-task array converts a tree once; then one
# task is cancelled mid-run and requeued, and nothing is lost or done twice.
# Usage: slurm_test.sh LARKSPAN_CONVERT WORK_FOLDER
# Exit status 77 (skipped): not root, or Slurm or munge is not installed.
set -euo pipefail

cluster_tests=$(dirname "$(readlink -f "$0")")
# shellcheck source=common.sh
source "$cluster_tests/common.sh"
recipe=$cluster_tests/../../docs/cluster/convert-array.sbatch
convert=$(readlink -f "$1")
work=$(readlink -m "$2")

need_root "a Slurm cluster of one node (slurmd starts job steps as their user)"
need_tools munged slurmctld slurmd sbatch squeue scancel scontrol python3

rm -rf "$work"
mkdir -p "$work"
pids=()
jobs=()
stop_cluster() {
    local status=$? pid
    if [ "$status" -ne 0 ] && [ -d "$work/log" ]; then
        tail -n 15 "$work"/log/*.log >&2 || true
        find "$work" -name 'slurm-*.out' -exec tail -v -n 10 {} + >&2 || true
    fi
    if [ "${#jobs[@]}" -gt 0 ]; then
        scancel "${jobs[@]}" 2>/dev/null || true
        for _ in $(seq 100); do
            [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
            sleep 0.1
        done
    fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_cluster EXIT

step "start munged with a key of its own"
mkdir -p "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 711 "$work/munge"
chmod 400 "$work/munge/munge.key"
chown -R munge:munge "$work/munge"
socket=$work/munge/munge.socket
setpriv --reuid=munge --regid=munge --clear-groups /usr/sbin/munged --socket="$socket" --key-file="$work/munge/munge.key" \
    --pid-file="$work/munge/munged.pid" --log-file="$work/munge/munged.log" \
    --seed-file="$work/munge/munged.seed" --foreground 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || fail "munged did not start: $(cat "$work/munge/munged.log" 2>/dev/null)"

step "start slurmctld and slurmd"
read -r ctld_port node_port <<<"$(free_ports 2)"
mkdir -p "$work/state" "$work/spool" "$work/log"
export SLURM_CONF=$work/slurm.conf
# A requeued task waits cred_expire seconds before it starts again (120 by default).
cat >"$SLURM_CONF" <<CONF
ClusterName=larkspan
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket,cred_expire=30
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
MailProg=/bin/true
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
JobRequeue=1
MinJobAge=600
KillWait=5
SchedulerType=sched/backfill
NodeName=larkspan-node NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$(nproc) RealMemory=4096 State=UNKNOWN
PartitionName=convert Nodes=larkspan-node Default=YES MaxTime=INFINITE State=UP
CONF
/usr/sbin/slurmctld -D -i -f "$SLURM_CONF" 2>/dev/null &
pids+=($!)
/usr/sbin/slurmd -D -N larkspan-node -f "$SLURM_CONF" 2>/dev/null &
pids+=($!)
for _ in $(seq 300); do
    state=$(sinfo -h -n larkspan-node -o %t 2>/dev/null || true)
    [ "$state" = idle ] && break
    sleep 0.1
done
[ "$state" = idle ] || fail "the node is not idle ($state): $(tail -n 20 "$work"/log/*.log)"

# submit SHARED ARRAY: the recipe itself, only the array and the folder given here.
submit() {
    (cd "$1" && sbatch --parsable --array="$2" --chdir="$1" "$recipe")
}
# Waits until no task of the job is pending or running.
wait_for_job() {
    for _ in $(seq 3000); do
        [ -z "$(squeue -h -j "$1" -o %i 2>/dev/null)" ] && return 0
        sleep 0.2
    done
    fail "job $1 did not end: $(squeue -j "$1")"
}
task_states() {
    scontrol show job "$1" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | sort | uniq -c
}

# The job's tasks find the program under test on PATH (sbatch passes the
# environment on) and keep their office profiles in this test's folder.
mkdir -p "$work/bin" "$work/tmp"
ln -s "$convert" "$work/bin/larkspan-convert"
export PATH=$work/bin:$PATH TMPDIR=$work/tmp

step "a 4-task array converts the tree once"
shared=$work/whole
make_tree "$shared" 24
job=$(submit "$shared" 0-3)
jobs+=("$job")
wait_for_job "$job"
task_states "$job"
check_journals "$shared" 4 24
[ -z "$(ls -A "$TMPDIR")" ] || fail "tasks left behind: $(ls -A "$TMPDIR")"

step "one task cancelled mid-run, then requeued"
shared=$work/cancelled
# Documents of ten pages: a task takes seconds, so the cancel lands mid-run.
make_tree "$shared" 32 10
job=$(submit "$shared" 0-3)
jobs+=("$job")
# Cancel task 1 once it has finished a file and is working on the next.
for _ in $(seq 3000); do
    [ -s "$shared/journals/shard-1.jsonl" ] && break
    sleep 0.05
done
[ -s "$shared/journals/shard-1.jsonl" ] || fail "task 1 never finished a file"
step "cancel task 1"
scancel "${job}_1"
wait_for_job "$job"
state=$(scontrol show job "${job}_1" | grep -o 'JobState=[A-Z_]*')
[ "$state" = JobState=CANCELLED ] || fail "task 1 ended as $state, not cancelled"
# Killed, its journal stops after a file; stopped, it ends with counts that say so.
python3 - "$shared/journals/shard-1.jsonl" <<'PY' || fail "task 1 ran to its end before it was cancelled"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
sys.exit(0 if lines and lines[-1].get("interrupted", True) else 1)
PY
step "requeue task 1"
scontrol requeue "${job}_1"
wait_for_job "$job"
task_states "$job"
check_journals "$shared" 4 32
# The requeued task runs as the same job: it finds and removes what the
# cancelled one left (its temporaries, its office profile).
[ -z "$(ls -A "$TMPDIR")" ] || fail "tasks left behind: $(ls -A "$TMPDIR")"
echo "the Slurm array converts the tree once, also with a task cancelled and requeued"
