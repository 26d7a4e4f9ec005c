#!/usr/bin/env bash
# Starts a one-machine Slurm (munge, slurmctld and slurmd on localhost, all state in a scratch folder,
# on ports of its own), runs the README's job-array recipe over a generated survey folder, checks that
# the merged table equals one kolibra-cli run over the folder, and stops everything it started.
# usage: slurm-recipe.sh KOLIBRA_CLI [WORKDIR]   (as root, like the rest of the set-up)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cli="$(realpath "$1")"
work="$(realpath -m "${2:-$(mktemp -d /tmp/kolibra-slurm.XXXXXX)}")"
shards=4
bash "$here/bootstrap.sh" --slurm

rm -rf "$work" && mkdir -p "$work"/{state,spool,log,munge}
cd "$work"
host="$(hostname -s)"
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT

# munge: a fresh key and a socket of its own, so that a system munge (if any) is left alone.
dd if=/dev/urandom of=munge/munge.key bs=1 count=1024 status=none
chmod 600 munge/munge.key
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
    --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/log/munge.log" \
    >"$work/log/munged.out" 2>&1 &
pids+=($!)

cpus="$(nproc)"
cat >slurm.conf <<CONF
ClusterName=kolibra
SlurmctldHost=$host
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=survey Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
slurmctld -D -i >"$work/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D >"$work/log/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 60); do
    if sinfo -h -o '%T' 2>/dev/null | grep -qE '^(idle|mixed)'; then break; fi
    sleep 1
done
if ! sinfo -h -o '%T' | grep -qE '^(idle|mixed)'; then
    echo "slurm did not come up; see $work/log" >&2
    exit 1
fi

bash "$here/batch-survey.sh" survey
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$cli" calls survey -o single.csv >/dev/null 2>&1
mkdir -p parts
# The recipe: a job array of N tasks, each taking its slice of the sorted list. Its tasks run in the
# same folder as the single run and name the survey the same way, so that the paths written match.
cat >calls.sbatch <<JOB
#!/bin/bash
#SBATCH --job-name=kolibra-calls
#SBATCH --array=0-$((shards - 1))
#SBATCH --cpus-per-task=1
#SBATCH --output=log/calls-%a.out
"$cli" calls survey --shard \$SLURM_ARRAY_TASK_ID/$shards --jobs \$SLURM_CPUS_PER_TASK \\
    --resume -o parts/calls-\$SLURM_ARRAY_TASK_ID.csv
JOB
started=$(date +%s)
sbatch --wait --chdir="$work" calls.sbatch >/dev/null
"$cli" merge parts/calls-*.csv -o merged.csv >/dev/null
if cmp -s single.csv merged.csv; then
    echo "slurm recipe: $shards array tasks in $(($(date +%s) - started)) s; the merged table equals the single run's ($(($(wc -l <single.csv) - 1)) rows)"
else
    echo "slurm recipe: the merged table differs from the single run's" >&2
    diff single.csv merged.csv | head -20 >&2 || true
    exit 1
fi
