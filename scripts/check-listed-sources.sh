#!/usr/bin/env bash
# Fails when a C++ source of the tree is named in no CMakeLists.txt of its folder or of a folder above it
# (up to three levels): the build lists every source and test file by name, so that a file added without
# its line is not left out of the build unseen.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=0
count=0
while IFS= read -r source; do
  count=$((count + 1))
  name=$(basename "$source")
  # A fuzz harness NAMEFuzzer.cpp is listed as vel_fuzzer(NAME ...).
  [[ "$name" == *Fuzzer.cpp ]] && name="vel_fuzzer(${name%Fuzzer.cpp} "
  dir=$(dirname "$source")
  found=0
  for _ in 1 2 3 4; do
    if [ -f "$dir/CMakeLists.txt" ] && grep -qF "$name" "$dir/CMakeLists.txt"; then
      found=1
      break
    fi
    [ "$dir" = "." ] && break
    dir=$(dirname "$dir")
  done
  if [ "$found" -eq 0 ]; then
    echo "$source: named in no CMakeLists.txt; list it where its folder's sources are listed"
    missing=1
  fi
done < <(find VELPlatform VELDataCompatibility PLMBatchHost tests bench fuzz -type f -name '*.cpp' | sort)
[ "$missing" -eq 0 ] && echo "check-listed-sources: $count sources, each listed by name in CMake"
exit "$missing"
