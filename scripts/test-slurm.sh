#!/usr/bin/env bash
# The shards of one batch run as an array job of a real scheduler: a one-node Slurm cluster on this machine
# (scripts/slurm-local.sh, 127.0.0.1 only), `sbatch --array=0-2 --wait`, each task saving its shard with its
# own report, then `plmbatch report merge`. The merged report and the files must equal those of one
# process. Fails loudly when the cluster cannot start.
#   test-slurm.sh [BUILD_DIR]    (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$(realpath "${1:-build/default}")
plmbatch=$build/bin/plmbatch
[ -x "$plmbatch" ] || { echo "test-slurm.sh: no $plmbatch; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/plmbatch-slurm.XXXXXX")
cluster=$work/cluster
cleanup() {
  "$repo/scripts/slurm-local.sh" stop "$cluster" || true
  rm -rf "$work"
}
trap cleanup EXIT

# A tree of 6 folders of parts, each mapped to its own receiving folder (names kept), where the earlier
# release of every third document is present and backed up when replaced.
make_tree() {
  local root=$1
  mkdir -p "$root/vault/src" "$root/out/rel"
  local mapping=""
  for f in 0 1 2 3 4 5; do
    mkdir -p "$root/vault/src/p$f" "$root/out/rel/p$f"
    for i in $(seq 1 20); do
      printf 'part %s/%s release 2\n' "$f" "$i" >"$root/vault/src/p$f/P$i.model"
      if ((i % 3 == 0)); then printf 'part %s/%s release 1\n' "$f" "$i" >"$root/out/rel/p$f/P$i.model"; fi
    done
    mapping+="<Value>IN=C:\\src\\p$f OUT=D:\\rel\\p$f RES=p$f</Value>"
  done
  cat >"$root/batch.xml" <<BATCH
<Batch owner="0" modified="yes">
  <Drive letter="C" root="vault"/>
  <Drive letter="D" root="out"/>
  <MappingDirectory key="\\ PLMBATCH \\">D:\\inbox</MappingDirectory>
  <Input provider="File"><Folder recursive="yes" include="*.model">C:\\src</Folder></Input>
  <Output provider="File">
    <Tag name="Directory_mapping">$mapping</Tag>
    <Tag name="KeepFileTree"><Value>Yes</Value></Tag>
    <Tag name="File_replace"><Value>Yes</Value></Tag>
    <Tag name="SaveBackUpData"><Value>Yes</Value></Tag>
  </Output>
</Batch>
BATCH
}

# The receiving area as "path<TAB>content" lines, back-up time stamps masked, sorted.
listing() {
  (cd "$1/out" && find . -type f -print0 | sort -z | while IFS= read -r -d '' f; do
    printf '%s\t%s\n' "$(sed -E 's/\.DLC\.[0-9]{4}\.[0-9]{2}\.[0-9]{2}_[0-9]{2}\.[0-9]{2}\.[0-9]{2}(\.[0-9]+)?$/.DLC.<stamp>/' <<<"$f")" "$(cat "$f")"
  done | sort)
}

# The report's per-document story and exit code, with what depends on the folder or the time masked (the
# two trees are made apart: their files' times differ).
story() {
  python3 - "$1" "$2" <<'PY'
import json, re, sys
report, root = json.load(open(sys.argv[1])), sys.argv[2]
def clean(v):
    if isinstance(v, str):
        return re.sub(r"\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d(\.\d+)?", ".DLC.<stamp>", v.replace(root, "<root>"))
    if isinstance(v, list):
        return [clean(x) for x in v]
    if isinstance(v, dict):
        return {k: clean(x) for k, x in v.items() if k not in ("jobs", "shard", "modifiedNs")}
    return v
print(json.dumps({"exitCode": report["exitCode"], "summary": clean(report["summary"]),
                  "documents": clean(report["documents"])}, indent=1, sort_keys=True))
PY
}

echo "==== slurm: one process"
make_tree "$work/one"
(cd "$work/one" && "$plmbatch" run batch.xml --jobs 1 --quiet --no-progress --report report.json) || true

echo "==== slurm: starting a one-node cluster on 127.0.0.1"
conf=$("$repo/scripts/slurm-local.sh" start "$cluster") || {
  echo "test-slurm.sh: FAILED: the local Slurm cluster did not start (see $cluster/log)" >&2
  exit 1
}
export SLURM_CONF=$conf

echo "==== slurm: shards 0-2 of 3 as an array job"
make_tree "$work/sharded"
cat >"$work/shard.sh" <<JOB
#!/usr/bin/env bash
cd "$work/sharded"
"$plmbatch" run batch.xml --shard "\$SLURM_ARRAY_TASK_ID/3" --quiet --no-progress --report "shard-\$SLURM_ARRAY_TASK_ID.json"
status=\$?
# A shard that ran (its documents written, or some failed) is the merge's to judge.
[ "\$status" -le 1 ]
JOB
chmod +x "$work/shard.sh"
sbatch --array=0-2 --wait --output="$work/shard-%a.out" "$work/shard.sh" >/dev/null || {
  echo "test-slurm.sh: FAILED: the array job did not succeed" >&2
  cat "$work"/shard-*.out >&2 || true
  exit 1
}
(cd "$work/sharded" && "$plmbatch" report merge shard-0.json shard-1.json shard-2.json -o report.json) || true

echo "==== slurm: the merged report and the files against the one-process run"
status=0
if ! diff <(listing "$work/one") <(listing "$work/sharded") >"$work/files.diff"; then
  echo "test-slurm.sh: FAILED: the files differ:" >&2
  cat "$work/files.diff" >&2
  status=1
fi
if ! diff <(story "$work/one/report.json" "$work/one") <(story "$work/sharded/report.json" "$work/sharded") \
  >"$work/report.diff"; then
  echo "test-slurm.sh: FAILED: the reports differ:" >&2
  head -50 "$work/report.diff" >&2
  status=1
fi
files=$(find "$work/sharded/out" -type f | wc -l)
if ((status == 0)); then
  echo "1 passed, 0 failed: 3 shards under Slurm equal one process ($files files, merged report equal)"
else
  echo "0 passed, 1 failed"
fi
exit "$status"
