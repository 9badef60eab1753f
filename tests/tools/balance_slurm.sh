#!/usr/bin/env bash
# A small balance sweep (two levels, two trucks, one seed, every driver) run
# once on this machine and once as 4 shards on a one-node Slurm cluster
# through `balance --slurm`: the merged races.csv must equal the
# single-machine one row for row. Then one shard's file is lost, as when an
# array task fails, and `--resume` runs only that shard again.
#
#   balance_slurm.sh BALANCE LOCAL_SLURM WORK [EMULATOR]
set -euo pipefail
balance=$1 local_slurm=$2 work=$3 emulator=${4:-}

if [ -n "$emulator" ]; then
  echo "skipped: a cross build's job scripts would start the tool without $emulator"
  exit 77
fi
for c in sbatch slurmctld slurmd munged mungekey; do
  if ! command -v "$c" >/dev/null; then
    echo "skipped: $c is missing (Debian packages slurmctld slurmd slurm-client munge; scripts/setup-deps installs them)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
matrix=(--levels 0,1 --trucks 0,39 --seeds 1)

"$balance" "${matrix[@]}" --workers 4 --out "$work/single" >"$work/single.log" 2>&1 ||
  { cat "$work/single.log"; exit 1; }

# Inside the cluster: submit, wait for the merge job, check, lose a shard, resume.
cat >"$work/on-cluster.sh" <<'EOF'
set -euo pipefail
balance=$1 work=$2; shift 2
wait_job() {  # until the job has left the queue; its final state on stdout
  local state=""
  for _ in $(seq 1 600); do
    state=$(scontrol -o show job "$1" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')
    case "$state" in COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY) echo "$state"; return ;; esac
    sleep 0.5
  done
  echo "TIMEOUT-WAITING"
}
submit() {
  "$balance" "$@" --slurm --shards 4 --cpus-per-task 1 --time-limit 10 --out "$work/cluster" | tee -a "$work/submit.log"
}
out=$(submit "$@")
merge=$(sed -n 's/^balance: merge: job \([0-9]*\).*/\1/p' <<<"$out")
[ -n "$merge" ] || { echo "no merge job in: $out"; exit 1; }
squeue >>"$work/submit.log" 2>&1 || true
state=$(wait_job "$merge")
[ "$state" = COMPLETED ] || { echo "merge job $merge ended $state"; cat "$work"/cluster/slurm/logs/* || true; exit 1; }
cmp "$work/single/races.csv" "$work/cluster/races.csv" || { diff "$work/single/races.csv" "$work/cluster/races.csv" | head; exit 1; }
[ -s "$work/cluster/report.html" ] || { echo "no report.html"; exit 1; }
echo "first run: the merged races.csv equals the single-machine one ($(($(wc -l <"$work/cluster/races.csv") - 1)) races)"

rm "$work/cluster/shards/shard-2-of-4.csv" "$work/cluster/races.csv"
out=$(submit "$@" --resume)
grep -q "1 shard(s) to run" <<<"$out" || { echo "resume should run one shard: $out"; exit 1; }
grep -q "array 2)" <<<"$out" || { echo "resume should run shard 2: $out"; exit 1; }
merge=$(sed -n 's/^balance: merge: job \([0-9]*\).*/\1/p' <<<"$out")
state=$(wait_job "$merge")
[ "$state" = COMPLETED ] || { echo "resumed merge job $merge ended $state"; exit 1; }
cmp "$work/single/races.csv" "$work/cluster/races.csv"
echo "resumed: shard 2 ran again and the merge equals the single-machine run"
EOF

"$local_slurm" run "$work/slurm" --cpus 4 --lifetime 540 -- bash "$work/on-cluster.sh" "$balance" "$work" "${matrix[@]}"
