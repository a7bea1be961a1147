#!/usr/bin/env bash
# Runs the tests of the Windows build (the windows preset, built) under Wine: each test program once, in a
# Wine prefix of its own made in a temporary folder. Fails loudly when Wine cannot run here.
set -euo pipefail
cd "$(dirname "$0")/.."

cannot_run() {
  echo
  echo "!!!! windows: Wine cannot run on this machine: $1"
  echo "!!!! windows: the Windows tests did NOT run; this step fails."
  exit 1
}

command -v wine >/dev/null || cannot_run "the wine command is missing (scripts/install-deps.sh installs it)"
[ -f build/windows/CTestTestfile.cmake ] || cannot_run "build/windows holds no Windows build (cmake --preset windows)"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/plmbatch-wine.XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The tests that format local times expect UTC; a Windows process takes the zone of its system, which Wine
# takes from TZ.
export TZ=UTC
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

echo "==== windows: a Wine prefix in $WINEPREFIX"
if ! wineboot --init >"$WINEPREFIX.log" 2>&1; then
  cat "$WINEPREFIX.log"
  rm -f "$WINEPREFIX.log"
  cannot_run "wineboot failed"
fi
rm -f "$WINEPREFIX.log"
wineserver -w
# Windows looks for the DLLs that a program links beside it and on its PATH: the tests that link the provider
# module find it in the module folder.
WINEPATH=$(winepath -w "$PWD/build/windows/lib/plmbatch/modules")
export WINEPATH
# A program of the build must start before its tests mean anything.
if ! version=$(wine build/windows/bin/plmbatch.exe --version 2>&1); then
  echo "$version"
  cannot_run "a program of the Windows build does not start"
fi
echo "==== windows: $version runs under $(wine --version)"

echo "==== windows: tests (one Wine process per test program)"
ctest --preset windows -j "$(nproc)"
