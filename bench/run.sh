#!/usr/bin/env bash
# Measures plmbatch side by side with cp and rsync on trees generated in a temporary folder, runs the
# micro-benchmarks and the instruction count, and writes bench/RESULTS.md.
#
#   bench/run.sh [--runs N] [--skip-largest] [--no-micro] [--no-callgrind] [--no-wine] [--tmp DIR] [--keep]
#   bench/run.sh --callgrind        # only the instruction count of one scaled-down run of tree A
#   bench/run.sh --merge-only       # only the merge of shard reports (prints its section of RESULTS.md)
#
# Every contender of a scenario runs in turn, round after round (the first of each round changes), each
# into a fresh empty target (or a fresh copy of the present targets), after a sync, with warm source
# caches. No run follows a large removal: the targets stay until the session ends, unless the disk runs
# short (see make_room). Wall time comes from the shell clock, user and system time and peak memory from
# GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

runs=5
skip_largest=0
callgrind_only=0
merge_only=0
micro=1
callgrind=1
wine=1
keep=0
tmp_parent=${TMPDIR:-/tmp}

usage() {
  sed -n '5,7p' "$0" | sed 's/^#   //'
  exit 64
}
while (($#)); do
  case $1 in
    --runs) runs=${2:?}; shift ;;
    --skip-largest) skip_largest=1 ;;
    --callgrind) callgrind_only=1 ;;
    --merge-only) merge_only=1 ;;
    --no-micro) micro=0 ;;
    --no-callgrind) callgrind=0 ;;
    --no-wine) wine=0 ;;
    --tmp) tmp_parent=${2:?}; shift ;;
    --keep) keep=1 ;;
    -h | --help) usage ;;
    *) echo "bench/run.sh: unknown option $1" >&2; usage ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench/run.sh: --runs needs a positive number" >&2; exit 64; }

source bench/lib/trees.sh
source bench/lib/measure.sh
source bench/lib/merge.sh

# ---- Build -------------------------------------------------------------------------------------------
scripts/install-deps.sh time valgrind rclone strace
jobs=$(nproc)
((jobs > 8)) && jobs=8
# A build of its own (optimised, with debug information for the profiles, no tests), so that a build of the
# work tree cannot change the programs under measurement.
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_BUILD_TESTS=OFF >/dev/null
targets=(plmbatch PLMBatchProviderFileImpl)
micro_binary=$build/bin/PLMBatchMicroBenchmarks
if ((micro && !callgrind_only)) && grep -q PLMBatchMicroBenchmarks "$build/build.ninja"; then
  targets+=(PLMBatchMicroBenchmarks)
else
  micro=0
fi
cmake --build "$build" --target "${targets[@]}" -j "$jobs"
plmbatch=$repo/$build/bin/plmbatch
# The Windows program, for its workers against one under Wine (ratios only: Wine's file calls cost far more
# than Windows' own), where Wine and the MinGW-w64 compiler are here.
wine_plmbatch=""
if ((wine && !callgrind_only && !merge_only)) && command -v wine >/dev/null &&
  command -v x86_64-w64-mingw32-g++ >/dev/null; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target plmbatch PLMBatchProviderFileImpl -j "$jobs"
  wine_plmbatch=$repo/build/windows/bin/plmbatch.exe
fi

work=$(mktemp -d "$tmp_parent/plmbatch-bench.XXXXXX")
cleanup() {
  if [[ -n $wine_plmbatch && -n ${WINEPREFIX:-} ]]; then wineserver -k >/dev/null 2>&1 || true; fi
  if ((keep)); then echo "Kept $work"; else chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; fi
}
trap cleanup EXIT
# The floor of an atomic copy (an unnamed file linked under its name, mode and times kept, no checks).
floor=$work/atomic-copy
cc -O2 -o "$floor" bench/floor/atomic-copy.c
src=$work/src
out=$work/out  # the current run's target folder (see reset_target)
mkdir -p "$src"

if ((callgrind_only)); then
  callgrind_count "$work/callgrind" verbose
  exit 0
fi

samples=$work/samples.txt
: >"$samples"
if ((merge_only)); then
  merge_n=200000
  ((skip_largest)) && merge_n=20000
  make_tree "$src/C$merge_n" $((merge_n / 100)) 100 1024
  mkdir -p "$work/batches"
  write_batch "$work/batches/C$merge_n.xml" "$src" "C$merge_n" "$out" No
  merge_shards "$merge_n" "$work/batches/C$merge_n.xml"
  bench/lib/merge-section.sh "$samples" "$work"
  exit 0
fi

# ---- Trees ---------------------------------------------------------------------------------------------
echo "==== Generating the trees in $work"
make_tree "$src/A" 200 100 4096
make_tree "$src/B" 1 10 $((100 * 1024 * 1024))
c_sizes=(2000 20000 200000)
((skip_largest)) && c_sizes=(2000 20000)
for n in "${c_sizes[@]}"; do make_tree "$src/C$n" $((n / 100)) 100 1024; done

# A previous release of tree A: the same files, older, for the runs that find their targets present.
cp -a "$src/A" "$work/A.previous"
find "$work/A.previous" -type f -print0 | xargs -0 touch -d '2001-02-03 04:05:06'

batches=$work/batches
mkdir -p "$batches"
write_batch "$batches/A.xml" "$src" A "$out" No
write_batch "$batches/A-backup.xml" "$src" A "$out" Yes
write_batch "$batches/B.xml" "$src" B "$out" No
for n in "${c_sizes[@]}"; do write_batch "$batches/C$n.xml" "$src" "C$n" "$out" No; done

# Releasing again (modified="auto"): a release of tree A that plmbatch made, its times kept, for the reruns
# that find it unchanged, or with 1 % of the sources changed (one file in each folder), and its report for
# the undo of it.
sed 's/modified="yes"/modified="auto"/' "$batches/A-backup.xml" >"$batches/A-auto.xml"
release=$work/A.release
rm -rf "$out"
mkdir -p "$out/A" "$release"
"$plmbatch" run "$batches/A-auto.xml" --quiet --no-progress --report "$work/A.release.json" >/dev/null
cp -a "$out/A" "$release/A"
rm -rf "$out"
changed=$src/changed
cp -a "$src/A" "$changed"
for d in "$changed"/*/; do printf 'changed\n' >>"$(ls -d "$d"* | head -1)"; done
write_batch "$batches/A-changed.xml" "$src" changed "$out" Yes
sed -i 's/modified="yes"/modified="auto"/' "$batches/A-changed.xml"
release_changed=$work/changed.release
mkdir -p "$release_changed"
cp -a "$release/A" "$release_changed/changed"

# ---- Contenders ------------------------------------------------------------------------------------------
# Each scenario lists "label|command|preparation|expected file count" entries; $T is the tree.
# The preparation runs untimed before the command, in a fresh empty $out.
present="cp -a $work/A.previous $out/A"
prepare_plmbatch() { mkdir -p "$out/$1"; }

run_scenario() {
  local scenario=$1 tree=$2 expected=$3
  shift 3
  local -a entries=("$@")
  local count=${#entries[@]} round i
  echo "==== $scenario: ${count} contenders, $runs runs each"
  # Room for the copy of every run (of one run when each run's target goes before the next): the tree's
  # size on disk, scaled by the files a run leaves over the files of the tree.
  local tree_kib tree_files copies=$((count * (runs + 1)))
  tree_kib=$(du -s -k "$src/$tree" | awk '{ print $1 }')
  tree_files=$(find "$src/$tree" -type f | wc -l)
  ((keep_targets)) || copies=1
  make_room $((tree_kib * expected / tree_files * copies))
  # One warm-up round, not recorded.
  for ((round = 0; round <= runs; round++)); do
    for ((i = 0; i < count; i++)); do
      local entry=${entries[$(((i + round) % count))]}
      local label=${entry%%|*} rest=${entry#*|}
      local prep=${rest%%|*} command=${rest#*|}
      reset_target
      if [[ -n $prep ]]; then eval "$prep"; fi
      sync
      measure "$scenario" "$label" "$round" "$command"
      check_count "$scenario" "$label" "$expected"
    done
  done
}

pb="$plmbatch run"
pbflags="--quiet --no-progress"
# What a person gets from cp and many cores by hand: one cp -r per folder of the tree, 8 at a time.
xargs_floor=$work/xargs-cp.sh
cat >"$xargs_floor" <<'XARGS'
#!/usr/bin/env bash
# xargs-cp.sh SRC DST: each folder of SRC copied by a cp -r of its own into DST, 8 at a time.
mkdir -p "$2" && find "$1" -mindepth 1 -maxdepth 1 -print0 | xargs -0 -P8 -I{} cp -r {} "$2/"
XARGS
chmod +x "$xargs_floor"
jobs_entries=()
for n in 1 2 4 8 15; do
  jobs_entries+=("plmbatch --jobs $n|prepare_plmbatch A|$pb $batches/A.xml $pbflags --jobs $n")
done
run_scenario A A 20000 \
  "${jobs_entries[@]}" \
  "cp -r||cp -r $src/A $out/" \
  "cp -r --reflink=auto||cp -r --reflink=auto $src/A $out/" \
  "rsync -a||rsync -a $src/A $out/" \
  "rclone copy --transfers 8||rclone copy --transfers 8 --config /dev/null $src/A $out/A" \
  "xargs -P8 cp -r (floor)||$xargs_floor $src/A $out/A" \
  "atomic copy (floor)||$floor $src/A $out/"
keep_targets=0
run_scenario B B 10 \
  "plmbatch --jobs 1|prepare_plmbatch B|$pb $batches/B.xml $pbflags --jobs 1" \
  "plmbatch --jobs 8|prepare_plmbatch B|$pb $batches/B.xml $pbflags --jobs 8" \
  "cp -r||cp -r $src/B $out/" \
  "cp -r --reflink=auto||cp -r --reflink=auto $src/B $out/" \
  "rsync -a||rsync -a $src/B $out/" \
  "atomic copy (floor)||$floor $src/B $out/"
keep_targets=1
run_scenario "A, targets present, back-ups" A 40000 \
  "plmbatch --jobs 1|$present|$pb $batches/A-backup.xml $pbflags --jobs 1" \
  "plmbatch --jobs 8|$present|$pb $batches/A-backup.xml $pbflags --jobs 8" \
  "cp -r --backup=numbered|$present|cp -r --backup=numbered $src/A $out/" \
  "rsync -a --backup|$present|rsync -a --backup $src/A $out/"
unchanged="cp -a $release/A $out/A"
run_scenario "A, released again, unchanged" A 20000 \
  "plmbatch, default workers|$unchanged|$pb $batches/A-auto.xml $pbflags" \
  "plmbatch --jobs 1|$unchanged|$pb $batches/A-auto.xml $pbflags --jobs 1" \
  "rsync -a|$unchanged|rsync -a $src/A $out/" \
  "rsync -a --backup|$unchanged|rsync -a --backup $src/A $out/"
one_percent="cp -a $release_changed/changed $out/changed"
run_scenario "A, released again, 1 % changed" changed 20200 \
  "plmbatch, default workers|$one_percent|$pb $batches/A-changed.xml $pbflags" \
  "plmbatch --jobs 1|$one_percent|$pb $batches/A-changed.xml $pbflags --jobs 1" \
  "rsync -a --backup|$one_percent|rsync -a --backup $changed $out/"
run_scenario "A, a release put back" A 0 \
  "plmbatch undo|$unchanged|$plmbatch undo $work/A.release.json --quiet" \
  "rm -r (floor)|$unchanged|rm -r $out/A"
run_scenario "A, durable" A 20000 \
  "plmbatch --durable --jobs 1|prepare_plmbatch A|$pb $batches/A.xml $pbflags --durable --jobs 1" \
  "plmbatch --durable --jobs 8|prepare_plmbatch A|$pb $batches/A.xml $pbflags --durable --jobs 8" \
  "rsync -a --fsync||rsync -a --fsync $src/A $out/"
for n in "${c_sizes[@]}"; do
  run_scenario "C $n" "C$n" "$n" \
    "plmbatch|prepare_plmbatch C$n|$pb $batches/C$n.xml $pbflags --jobs 1" \
    "plmbatch --jobs 8|prepare_plmbatch C$n|$pb $batches/C$n.xml $pbflags --jobs 8" \
    "cp -r||cp -r $src/C$n $out/"
done

# Windows workers: the smallest tree C by the Windows program under Wine, with one worker and with 8.
if [[ -n $wine_plmbatch ]]; then
  export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TZ=UTC
  wineboot --init >"$work/wineboot.out" 2>&1 || { cat "$work/wineboot.out" >&2; exit 1; }
  wineserver -w
  WINEPATH=$(winepath -w "$repo/build/windows/lib/plmbatch/modules")
  export WINEPATH
  wine_tree=C${c_sizes[0]}
  write_windows_batch "$batches/$wine_tree-windows.xml" "$src" "$wine_tree" "$out"
  wine_batch=$(winepath -w "$batches/$wine_tree-windows.xml")
  run_scenario "$wine_tree under Wine" "$wine_tree" "${c_sizes[0]}" \
    "plmbatch.exe --jobs 1|prepare_plmbatch $wine_tree|wine $wine_plmbatch run $wine_batch $pbflags --jobs 1" \
    "plmbatch.exe --jobs 8|prepare_plmbatch $wine_tree|wine $wine_plmbatch run $wine_batch $pbflags --jobs 8"
fi

# The merge of the reports of the largest tree C run in three shards.
merge_shards "${c_sizes[-1]}" "$batches/C${c_sizes[-1]}.xml"

# The memory of all processes of a run with 8 workers at once (sampled, untimed): the sum of their resident
# sizes, at its largest.
reset_target
prepare_plmbatch A
total_rss=$(sample_total_rss "$pb $batches/A.xml $pbflags --jobs 8")
echo "memory of all processes, --jobs 8, tree A: $total_rss KiB"

# ---- Micro-benchmarks and instruction count ------------------------------------------------------------------
micro_csv=$work/micro.csv
: >"$micro_csv"
if ((micro)); then
  echo "==== Micro-benchmarks"
  "$micro_binary" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv >"$micro_csv"
fi
instructions=""
if ((callgrind)) && command -v valgrind >/dev/null; then
  instructions=$(callgrind_count "$work/callgrind")
fi

syscalls=$work/syscalls.tsv
echo "==== System calls per document"
syscall_counts "$work/syscalls" >"$syscalls"

# ---- Report ----------------------------------------------------------------------------------------------------
bench/lib/report.sh "$samples" "$micro_csv" "$instructions" "$work" "${c_sizes[*]}" "$total_rss" "$syscalls" \
  >bench/RESULTS.md
cat bench/RESULTS.md
