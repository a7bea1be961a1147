#!/usr/bin/env bash
# The promises of --jobs, --shard and --dry-run on many generated batches, the long run: the test suite
# checks a few hundred seeds (Promises.GeneratedBatchesKeepTheirPromises); this script checks as many as
# asked against build/default, prints one line per failing seed and keeps their cases in a folder.
#
#   scripts/promises.sh [SEEDS] [OPTIONS OF promises.py]   (SEEDS: A-B, default 1-5000)
#   scripts/promises.sh 1-20000 --control                   # also run each variant twice: they must agree
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=${1:-1-5000}
shift || true
plmbatch=build/default/bin/plmbatch
[ -x "$plmbatch" ] || { echo "promises.sh: no $plmbatch; build first (cmake --preset default && cmake --build --preset default)" >&2; exit 1; }

kept=$(mktemp -d "${TMPDIR:-/tmp}/plmbatch-promises.XXXXXX")
status=0
python3 tests/promises/promises.py --plmbatch "$plmbatch" --seeds "$seeds" --keep "$kept" "$@" || status=$?
if [ "$status" -eq 0 ]; then
  rmdir "$kept" 2>/dev/null || true
else
  echo "promises.sh: the failing seeds' cases and runs are in $kept (promises.py --show SEED prints a batch)"
fi
exit "$status"
