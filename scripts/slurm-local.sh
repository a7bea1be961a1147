#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for tests: munge and Slurm's daemons run from a folder of their
# own, talk over 127.0.0.1 only, and are stopped by `stop`.
#   slurm-local.sh start DIR     writes DIR/slurm.conf, starts munged, slurmctld and slurmd, waits until the
#                                node is idle; prints the SLURM_CONF to export
#   slurm-local.sh stop DIR      stops them
set -euo pipefail

command=${1:?usage: slurm-local.sh start|stop DIR}
dir=$(realpath -m "${2:?usage: slurm-local.sh start|stop DIR}")
conf=$dir/slurm.conf

stop() {
  if [ -f "$conf" ]; then SLURM_CONF=$conf scontrol shutdown >/dev/null 2>&1 || true; fi
  local pids=() pidfile pid
  for pidfile in "$dir/run/slurmd.pid" "$dir/run/slurmctld.pid" "$dir/munge/munged.pid"; do
    if [ -f "$pidfile" ]; then pids+=("$(cat "$pidfile")"); fi
  done
  # Every daemon of this folder, by its configuration (slurmctld's script helper has no pid file).
  for pid in $(pgrep -f -- "$dir/" || true); do pids+=("$pid"); done
  ((${#pids[@]})) || return 0
  kill "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 1 20); do
    kill -0 "${pids[@]}" 2>/dev/null || return 0
    sleep 0.25
  done
  kill -9 "${pids[@]}" 2>/dev/null || true
}

case $command in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *)
    echo "slurm-local.sh: unknown command $command" >&2
    exit 64
    ;;
esac

for tool in munged slurmctld slurmd sbatch scontrol sinfo; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || {
    echo "slurm-local.sh: $tool is missing (Debian packages slurm-wlm and munge)" >&2
    exit 1
  }
done
export PATH=$PATH:/usr/sbin

mkdir -p "$dir"/{state,spool,log,run,munge}
chmod 700 "$dir/munge"
key=$dir/munge/munge.key
if [ ! -s "$key" ]; then
  dd if=/dev/urandom of="$key" bs=1 count=1024 status=none
  chmod 400 "$key"
fi
cpus=$(nproc)
((cpus > 8)) && cpus=8
cat >"$conf" <<CONF
ClusterName=plmbatch-test
SlurmctldHost=localhost
SlurmctldAddr=127.0.0.1
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
SchedulerType=sched/backfill
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=1000 State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=30 State=UP
CONF

trap 'stop' ERR
munged --force --key-file="$key" --socket="$dir/munge/munge.socket" --pid-file="$dir/munge/munged.pid" \
  --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/seed"
slurmctld -f "$conf"
slurmd -f "$conf" -N localhost
export SLURM_CONF=$conf
for _ in $(seq 1 60); do
  state=$(sinfo -h -n localhost -o %t 2>/dev/null || true)
  if [ "$state" = "idle" ]; then
    echo "$conf"
    exit 0
  fi
  sleep 0.5
done
echo "slurm-local.sh: the node did not come up; see $dir/log" >&2
stop
exit 1
