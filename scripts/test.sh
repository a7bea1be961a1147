#!/usr/bin/env bash
# Installs what is missing, builds every configuration that CI checks and runs every test of each: the Linux
# builds natively, the 64-bit Windows cross-build under Wine.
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

# The shards of a batch as an array job of a one-node Slurm cluster on this machine, against one process.
echo "==== slurm: shards as an array job"
scripts/test-slurm.sh build/default

# The libFuzzer harnesses, briefly (scripts/fuzz.sh SECONDS runs them longer).
echo "==== fuzz: each harness for 10 s"
scripts/fuzz.sh 10

# The same sources as Windows programs: built with MinGW-w64, each test program run once under Wine.
echo "==== windows: configure and build (MinGW-w64, 64-bit)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
scripts/test-windows.sh
