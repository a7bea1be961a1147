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
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target plmbatch PLMBatchProviderFileImpl ReliabilityTests

export PLMBATCH_CRASH_TRIALS=$trials PLMBATCH_CRASH_FILES=$files
[ -n "${3:-}" ] && export PLMBATCH_CRASH_SEED=$3
exec build/default/bin/ReliabilityTests --gtest_filter='CrashTrials.*'
