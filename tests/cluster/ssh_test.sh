#!/bin/bash
# Runs docs/cluster/parallel-convert.sh over real SSH: an sshd on a loopback
# port with host and user keys made here, and two logins to it named as two
# workers. Every source must be converted exactly once, over SSH.
# Usage: ssh_test.sh LARKSPAN_CONVERT WORK_FOLDER
# Exit status 77 (skipped): sshd, ssh or GNU parallel is not installed.
set -euo pipefail

cluster_tests=$(dirname "$(readlink -f "$0")")
# shellcheck source=common.sh
source "$cluster_tests/common.sh"
recipe=$cluster_tests/../../docs/cluster/parallel-convert.sh
convert=$(readlink -f "$1")
work=$(readlink -m "$2")

need_tools sshd ssh ssh-keygen parallel python3

rm -rf "$work"
mkdir -p "$work"
sshd_pid=
stop_sshd() {
    local status=$?
    [ "$status" -eq 0 ] || tail -n 20 "$work/sshd.log" >&2 2>/dev/null || true
    if [ -n "$sshd_pid" ]; then
        kill "$sshd_pid" 2>/dev/null || true
        wait "$sshd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_sshd EXIT

step "start sshd on a loopback port with keys of its own"
ssh-keygen -q -t ed25519 -N '' -C larkspan-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C larkspan-test-user -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
echo "larkspan-test-host $(cat "$work/host_key.pub")" >"$work/known_hosts"
read -r port <<<"$(free_ports 1)"
user=$(id -un)
cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers $user
UsePAM no
StrictModes no
AcceptEnv XDG_CACHE_HOME
CONF
# The host key stays checked: the client knows it under an alias of its own.
cat >"$work/ssh_config" <<CONF
Host worker-a worker-b
    HostName 127.0.0.1
    Port $port
    User $user
    IdentityFile $work/user_key
    IdentitiesOnly yes
    HostKeyAlias larkspan-test-host
    UserKnownHostsFile $work/known_hosts
    StrictHostKeyChecking yes
    BatchMode yes
    SendEnv XDG_CACHE_HOME
CONF
# sshd as root wants its privilege separation folder, made at boot on Debian.
[ "$(id -u)" -ne 0 ] || mkdir -p -m 0755 /run/sshd
"$(PATH=$PATH:/usr/sbin command -v sshd)" -D -E "$work/sshd.log" -f "$work/sshd_config" &
sshd_pid=$!
for _ in $(seq 100); do
    ssh -F "$work/ssh_config" worker-a true 2>/dev/null && break
    kill -0 "$sshd_pid" 2>/dev/null || skip "sshd cannot run here: $(tail -n 3 "$work/sshd.log")"
    sleep 0.1
done
ssh -F "$work/ssh_config" worker-a true || fail "no login through sshd"
logins_before=$(grep -c 'Accepted publickey' "$work/sshd.log")

step "parallel-convert.sh: 4 shards on two logins to this host"
shared=$work/shared
make_tree "$shared" 24
# The program under test by its path (the same on both "hosts"); the offices'
# profiles travel as XDG_CACHE_HOME through SendEnv and AcceptEnv.
# PARALLEL adds a job log to the recipe's own options: it names each job's host.
PARALLEL="--joblog $work/joblog" PARALLEL_SSH="ssh -F $work/ssh_config" LARKSPAN_CONVERT=$convert XDG_CACHE_HOME=$work/cache \
    bash "$recipe" 4 1/worker-a,1/worker-b "$shared" sources converted
logins=$(($(grep -c 'Accepted publickey' "$work/sshd.log") - logins_before))
echo "$logins logins over SSH"
((logins >= 4)) || fail "only $logins logins over SSH for 4 shards"
hosts=$(awk 'NR > 1 { print $2 }' "$work/joblog" | sort | uniq -c)
echo "jobs per login:" $hosts
[ "$(awk 'NR > 1 { print $2 }' "$work/joblog" | sort -u | tr '\n' ' ')" = "worker-a worker-b " ] ||
    fail "the jobs did not run on both logins"
check_journals "$shared" 4 24
echo "GNU parallel over SSH converts the tree once"
