#!/usr/bin/env bash
# Installs what is missing, builds every configuration that CI checks and runs every test of each: the Linux
# builds natively, the 64-bit Windows cross-build under Wine. Each stage runs even when an earlier one failed;
# the closing summary says how each went, and the exit code is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1

jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
summary=()
failed=0

# stage NAME COMMAND...: runs the command with its output shown and kept; its last line of counts (ctest's
# "N% tests passed", or the stage's own) goes into the summary.
stage() {
  local name=$1
  shift
  echo "==== $name"
  local start=$SECONDS
  "$@" 2>&1 | tee "$logs/$name.log"
  local status=${PIPESTATUS[0]}
  local counts
  counts=$(grep -E "tests passed|passed, [0-9]+ failed|release as the built" \
    "$logs/$name.log" | tail -1)
  local verdict=passed
  if [ "$status" -ne 0 ]; then
    verdict="FAILED (exit $status)"
    failed=1
  fi
  summary+=("$(printf '%-22s %-18s %4ss  %s' "$name" "$verdict" $((SECONDS - start)) "$counts")")
}

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

for preset in default asan; do
  stage "$preset build" build "$preset"
  stage "$preset tests" ctest --preset "$preset" -j "$jobs"
done
# The program as users get it: cmake --install to a prefix, and the Debian package installed and removed.
stage "install and package" scripts/test-install.sh build/default
# The shards of a batch as an array job of a one-node Slurm cluster on this machine, against one process.
stage "slurm shards" scripts/test-slurm.sh build/default
# The libFuzzer harnesses, briefly (scripts/fuzz.sh SECONDS runs them longer).
stage "fuzz (10 s each)" scripts/fuzz.sh 10
# The same sources as Windows programs: built with MinGW-w64, each test program run once under Wine.
stage "windows build" build windows
stage "windows tests (Wine)" scripts/test-windows.sh

echo
echo "==== summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
