#!/usr/bin/env bash
# kill -9 at random instants, the long run: builds plmbatch and the reliability tests, then runs TRIALS
# (default 100) trials of FILES (default 300) files each. Every trial kills plmbatch at a random moment of
# its batch, checks that nothing was lost, runs the batch again and checks the end state. The test suite
# runs a handful of trials; this script runs as many as asked.
#
#   scripts/crash-trials.sh [TRIALS] [FILES] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."

trials=${1:-100}
files=${2:-300}
# A build of its own, so that a build of the work tree cannot relink plmbatch under a long run.
build=build/reliability
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target plmbatch PLMBatchProviderFileImpl ReliabilityTests

export PLMBATCH_CRASH_TRIALS=$trials PLMBATCH_CRASH_FILES=$files
if [ -n "${3:-}" ]; then export PLMBATCH_CRASH_SEED=$3; fi
exec "$build/bin/ReliabilityTests" --gtest_filter='CrashTrials.*'
