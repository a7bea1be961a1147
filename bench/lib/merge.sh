# Merging shard reports (sourced by bench/run.sh).

# merge_shards N BATCH: the three shards of tree C of N documents run one after the other into one target
# (untimed, each with its report), then `plmbatch report merge` of the three reports timed as every
# contender ("report merge" scenario). Writes "N SIZE0 SIZE1 SIZE2" (the reports' bytes) to
# $work/merge-sizes.txt.
merge_shards() {
  local n=$1 batch=$2 k round
  local reports=$work/merge
  reset_target
  mkdir -p "$out/C$n" "$reports"
  echo "==== report merge: 3 shards of tree C $n"
  for k in 0 1 2; do
    "$plmbatch" run "$batch" --quiet --no-progress --shard "$k/3" --report "$reports/r$k.json" >/dev/null
  done
  echo "$n $(stat -c %s "$reports"/r0.json "$reports"/r1.json "$reports"/r2.json | tr '\n' ' ')" \
    >"$work/merge-sizes.txt"
  for ((round = 0; round <= runs; round++)); do
    measure "report merge" "plmbatch report merge" "$round" \
      "$plmbatch report merge $reports/r0.json $reports/r1.json $reports/r2.json -o $reports/all.json"
  done
  local merged
  merged=$(grep -c '"id":' "$reports/all.json" || true)
  ((merged == n)) || { echo "bench/run.sh: the merged report holds $merged documents, not $n" >&2; exit 1; }
}
