#!/usr/bin/env bash
# Installs what is missing, builds plmbatch and runs the bundled quick-start batch, showing its report.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --example
cmake --preset default >/dev/null
# Only the program and what it loads: the tests are built by the test command.
cmake --build --preset default -j "$(nproc)" --target plmbatch

example=examples/quickstart
# The receiving area starts each run as the seed leaves it: an earlier release of one part.
rm -rf "$example/out"
cp -R "$example/seed" "$example/out"
set +e
build/default/bin/plmbatch run "$example/batch.xml" --report "$example/out/report.json"
status=$?
set -e
echo
echo "Exit code: $status. Files written under $example/out:"
find "$example/out" -type f | sort
exit "$status"
