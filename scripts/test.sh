#!/usr/bin/env bash
# Installs what is missing, builds every configuration that CI checks and runs every test of each.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
for preset in default asan; do
  echo "==== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "==== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
done

# The libFuzzer harnesses, briefly (scripts/fuzz.sh SECONDS runs them longer).
echo "==== fuzz: each harness for 10 s"
scripts/fuzz.sh 10
