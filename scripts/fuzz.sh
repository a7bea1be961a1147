#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the fuzz preset, clang) and runs each for SECONDS (default 60), starting
# from its corpus folder fuzz/corpus/NAME. Prints the executions of each harness. An input that breaks a
# property is saved under build/fuzz/artifacts/ and the script fails: add it to the harness's corpus folder,
# where every build replays it as a test (FuzzCorpus.NAME), and fix the fault.
#
#   scripts/fuzz.sh [SECONDS] [--keep]     --keep: merge the inputs that found new coverage into the corpus
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
keep=no
for argument in "$@"; do
  case "$argument" in
    --keep) keep=yes ;;
    *[!0-9]* | '') echo "usage: scripts/fuzz.sh [SECONDS] [--keep]" >&2; exit 64 ;;
    *) seconds=$argument ;;
  esac
done

harnesses=(XmlValue WindowsPath BatchFile MappingLine Renaming ReportMerge)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${harnesses[@]/%/Fuzzer}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
failed=()
summary=()
for name in "${harnesses[@]}"; do
  corpus=fuzz/corpus/$name
  mkdir -p "$work/$name"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-"
    -timeout=10 -rss_limit_mb=2048)
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  echo "==== $name: ${seconds}s"
  set +e
  "build/fuzz/bin/${name}Fuzzer" "${options[@]}" "$work/$name" "$corpus" >"$work/$name.log" 2>&1
  status=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
  summary+=("$(printf '%-12s %12s executions' "$name" "${runs:-?}")")
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    tail -40 "$work/$name.log"
  elif [ "$keep" = yes ]; then
    "build/fuzz/bin/${name}Fuzzer" -merge=1 "$corpus" "$work/$name" >/dev/null 2>&1
  fi
done

echo "==== fuzzing: ${seconds}s per harness"
printf '%s\n' "${summary[@]}"
echo "${#harnesses[@]} harnesses: $((${#harnesses[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if ((${#failed[@]})); then
  echo "Broken: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
