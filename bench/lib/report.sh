#!/usr/bin/env bash
# Writes the Markdown report of a benchmark session to standard output.
#   report.sh SAMPLES MICRO_CSV INSTRUCTIONS WORK_DIR "C_SIZES" [TOTAL_RSS_KIB] [SYSCALLS_TSV]
set -euo pipefail
samples=$1 micro_csv=$2 instructions=$3 work=$4 c_sizes=$5 total_rss=${6:-} syscalls=${7:-}
runs=$(awk -F'\t' '{ n[$1 FS $2]++ } END { for (k in n) { print n[k]; exit } }' "$samples")

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
fs=$(df -P -T "$work" | awk 'NR == 2 { print $2 }')
mount_point=$(df -P "$work" | awk 'NR == 2 { print $6 }')
# Whether ext4 keeps a journal there: without one it places new files differently after a removal.
journal=""
if [[ $fs == ext4 ]]; then
  device=$(df -P "$work" | awk 'NR == 2 { print $1 }')
  if compgen -G "/proc/fs/jbd2/${device##*/}-*" >/dev/null; then journal=", with a journal"; else journal=", no journal"; fi
fi

# The median of each measure (wall user sys peak) of each scenario and contender, in the order first run:
# "scenario<TAB>label<TAB>wall user sys peakKiB".
medians=$(awk -F'\t' '
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    key = $1 FS $2
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    split($3, m, " ")
    for (i = 1; i <= 4; i++) values[key, i] = values[key, i] " " m[i]
  }
  END {
    for (k = 1; k <= count; k++) {
      key = order[k]
      printf "%s\t%s %s %s %s\n", key, median(values[key, 1]), median(values[key, 2]), median(values[key, 3]), median(values[key, 4])
    }
  }' "$samples")

# wall SCENARIO LABEL, peak SCENARIO LABEL: one median.
measure_of() { awk -F'\t' -v s="$1" -v l="$2" -v f="$3" '$1 == s && $2 == l { split($3, m, " "); print m[f] }' <<<"$medians"; }
wall() { measure_of "$1" "$2" 1; }
peak() { measure_of "$1" "$2" 4; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v limit="$2" 'BEGIN { print (r != "n/a" && r <= limit) ? "met" : "**missed**" }'; }

scenario_table() {
  local scenario=$1 reference=$2
  echo "| contender | wall (s) | user (s) | sys (s) | peak memory (MiB) | wall / $reference |"
  echo "|---|---:|---:|---:|---:|---:|"
  local base
  base=$(wall "$scenario" "$reference")
  awk -F'\t' -v s="$scenario" -v base="$base" '$1 == s {
    split($3, m, " ")
    printf "| `%s` | %.3f | %.2f | %.2f | %.1f | %.2f |\n", $2, m[1], m[2], m[3], m[4] / 1024, m[1] / base
  }' <<<"$medians"
}

cat <<HEADER
# Benchmark results

Measured on $(date -u '+%Y-%m-%d %H:%M UTC') by \`bench/run.sh\`: $runs timed runs of each contender after one
warm-up round, the contenders alternating (round-robin, the first one changing each round), each run into a fresh
target after a \`sync\` (the targets stay until the session ends, so that no run follows a large removal),
sources in the page cache. The figures are medians.

**Machine:** $(nproc) cores (nproc), $cpu, $memory memory, temporary folder on $fs ($mount_point$journal),
Linux $(uname -r), $(cp --version | head -1), $(rsync --version | head -1 | awk '{ print $1, $2, $3 }').

## Whole job

plmbatch runs \`plmbatch run BATCH --quiet --no-progress --jobs N\`, with one mapping line per source folder,
\`KeepFileTree\` and \`File_replace\` on, renaming and trace off; \`--jobs N\` shares the run among N worker
processes, one receiving folder to a worker, each admitting, opening and saving its share. Its times include reading the batch, listing the
tree, admitting, opening and saving every document. \`atomic copy (floor)\` is bench/floor/atomic-copy.c: the least
a copy can do while no target is ever seen half-written and each keeps its source's mode and times (an unnamed
file per document, linked under its name), with none of plmbatch's checks. \`xargs -P8 cp -r (floor)\` is what a
person gets from cp and many cores by hand: one \`cp -r\` per folder of the tree, 8 at a time (no atomic
targets, no renaming, no back-ups, no report).

### Tree A: 20,000 documents of 4 KiB in 200 folders

$(scenario_table A "cp -r")

### Tree B: 10 documents of 100 MiB

$(scenario_table B "cp -r")

### Tree A again, every target present (an older version), back-ups on

plmbatch with \`File_replace\` and \`SaveBackUpData\` "Yes" (the old file is kept as \`<name>.DLC.<time stamp>\`).

$(scenario_table "A, targets present, back-ups" "cp -r --backup=numbered")

### Tree A released again with \`modified="auto"\`

Every target present, as plmbatch released it (its times kept): nothing is saved again. Then with one source
in each folder changed (1 %): those are replaced and backed up. Then the release put back by \`plmbatch undo\`
of its report, beside removing the released tree.

$(scenario_table "A, released again, unchanged" "rsync -a")

$(scenario_table "A, released again, 1 % changed" "rsync -a --backup")

$(scenario_table "A, a release put back" "rm -r (floor)")

### Tree A in durable mode (each copy synced before it takes its name, the names synced once at the end)

$(scenario_table "A, durable" "rsync -a --fsync")

### Tree C: scaling (1 KiB documents, 100 to a folder, one mapping line per folder)

| documents | contender | wall (s) | per document (µs) | peak memory of the largest process (MiB) | / cp -r |
|---:|---|---:|---:|---:|---:|
HEADER

first="" last=""
for n in $c_sizes; do
  [[ -z $first ]] && first=$n
  last=$n
  cw=$(wall "C $n" "cp -r")
  for label in plmbatch "plmbatch --jobs 8" "cp -r"; do
    awk -v n="$n" -v l="$label" -v w="$(wall "C $n" "$label")" -v cw="$cw" -v pk="$(peak "C $n" "$label")" 'BEGIN {
      printf "| %d | `%s` | %.3f | %.1f | %.1f | %.2f |\n", n, l, w, w / n * 1e6, pk / 1024, w / cw }'
  done
done

# Growth of the time per document, and memory per document, between the smallest and the largest tree C.
growth_of() {
  awk -v a="$(wall "C $first" "$1")" -v b="$(wall "C $last" "$1")" -v na="$first" -v nb="$last" \
    'BEGIN { printf "%.2f", (b / nb) / (a / na) }'
}
bytes_per_doc_of() {
  awk -v a="$(peak "C $first" "$1")" -v b="$(peak "C $last" "$1")" -v na="$first" -v nb="$last" \
    'BEGIN { printf "%.0f", (b - a) * 1024 / (nb - na) }'
}
growth=$(growth_of plmbatch)
growth8=$(growth_of "plmbatch --jobs 8")
bytes_per_doc=$(bytes_per_doc_of plmbatch)
bytes_per_doc8=$(bytes_per_doc_of "plmbatch --jobs 8")
# The names a document brings: its path as the batch reaches it (C:\C<n>\d0000\d0000_f000.model).
name_bytes=$(printf 'C:\\C%s\\d0000\\d0000_f000.model' "$last" | wc -c)
beyond=$((bytes_per_doc - name_bytes))
beyond8=$((bytes_per_doc8 - name_bytes))

cat <<SCALING

From $first to $last documents the time per document grows by **${growth} ×** with one worker and
**${growth8} ×** with 8 (whose fixed cost, the workers' start, weighs most on the smallest tree). The peak
memory of the largest process grows by **${bytes_per_doc} bytes per document** with one worker and
**${bytes_per_doc8}** with 8 (the largest is then the parent, which holds the listing, the plan and every
document's result); a document's path is $name_bytes bytes, so **${beyond}** and **${beyond8} bytes per
document** beyond its name.
SCALING

wine_scenario="C$first under Wine"
if [[ -n $(wall "$wine_scenario" "plmbatch.exe --jobs 1") ]]; then
  wine_ratio=$(ratio "$(wall "$wine_scenario" "plmbatch.exe --jobs 8")" "$(wall "$wine_scenario" "plmbatch.exe --jobs 1")")
  cat <<WINE

### Windows workers under Wine (tree C of $first documents)

The Windows program (\`build/windows\`, MinGW-w64) under $(wine --version): each worker is a process of its
own, started with \`CreateProcessW\`. Wine's file calls go through its server and cost many times those of
Windows itself, so only the ratio of 8 workers to one says something: **$wine_ratio**.

$(scenario_table "$wine_scenario" "plmbatch.exe --jobs 1")
WINE
fi

bench/lib/merge-section.sh "$samples" "$work"

# ---- Micro-benchmarks --------------------------------------------------------------------------------------
micro_rows=""
if [[ -s $micro_csv ]]; then
  micro_rows=$(awk -F',' '
    $1 ~ /_median"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      unit = $5; gsub(/"/, "", unit)
      t = $4 + 0
      if (unit == "us") t *= 1000; else if (unit == "ms") t *= 1e6; else if (unit == "s") t *= 1e9
      printf "%s\t%.1f\n", name, t
    }' "$micro_csv")
fi

cat <<MICRO

## Micro-benchmarks (one document's hot paths)

\`build/bench/bin/PLMBatchMicroBenchmarks\` (Google Benchmark), CPU time per call, median of 5 repetitions.
The argument after \`/\` is the size: mapping lines, or paths in the accepted list.

| benchmark | time per call (ns) |
|---|---:|
MICRO
if [[ -n $micro_rows ]]; then
  awk -F'\t' '{ printf "| `%s` | %.1f |\n", $1, $2 }' <<<"$micro_rows"
else
  echo "| (not built: libbenchmark-dev is missing) | |"
fi

# flatness BASE: time per call at the largest size over the smallest.
flatness() {
  awk -F'\t' -v base="$1" '
    index($1, base "/") == 1 {
      size = substr($1, length(base) + 2) + 0
      if (min == "" || size < min) { min = size; tmin = $2 }
      if (max == "" || size > max) { max = size; tmax = $2 }
    }
    END { if (tmin > 0) printf "%.2f", tmax / tmin; else print "n/a" }' <<<"$micro_rows"
}

a_cp=$(ratio "$(wall A "plmbatch --jobs 1")" "$(wall A "cp -r")")
a_rsync=$(ratio "$(wall A "plmbatch --jobs 1")" "$(wall A "rsync -a")")
a8_cp=$(ratio "$(wall A "plmbatch --jobs 8")" "$(wall A "cp -r")")
a8_xargs=$(ratio "$(wall A "plmbatch --jobs 8")" "$(wall A "xargs -P8 cp -r (floor)")")
again=$(ratio "$(wall "A, released again, unchanged" "plmbatch, default workers")" "$(wall "A, released again, unchanged" "rsync -a --backup")")
b_cp=$(ratio "$(wall B "plmbatch --jobs 1")" "$(wall B "cp -r")")
b8_b1=$(ratio "$(wall B "plmbatch --jobs 8")" "$(wall B "plmbatch --jobs 1")")
backup=$(ratio "$(wall "A, targets present, back-ups" "plmbatch --jobs 1")" "$(wall "A, targets present, back-ups" "rsync -a --backup")")
backup8=$(ratio "$(wall "A, targets present, back-ups" "plmbatch --jobs 8")" "$(wall "A, targets present, back-ups" "rsync -a --backup")")
durable=$(ratio "$(wall "A, durable" "plmbatch --durable --jobs 1")" "$(wall "A, durable" "rsync -a --fsync")")
durable8=$(ratio "$(wall "A, durable" "plmbatch --durable --jobs 8")" "$(wall "A, durable" "rsync -a --fsync")")
worker_peak=$(awk -v k="$(peak A "plmbatch --jobs 8")" 'BEGIN { printf "%.1f", k / 1024 }')
all_peak=$(awk -v k="${total_rss:-0}" 'BEGIN { if (k > 0) printf "%.1f", k / 1024; else print "n/a" }')
validate=$(flatness BM_ValidateDoc)
duplicate=$(flatness BM_DuplicateFileName)
mapping=$(flatness BM_GetAndCreateTargetDir)
memory_ok=$(awk -v b="$beyond" 'BEGIN { print b < 1024 ? "met" : "**missed**" }')
memory8_ok=$(awk -v b="$beyond8" 'BEGIN { print b < 1024 ? "met" : "**missed**" }')

cat <<TARGETS

## Targets

| target | measured | limit | |
|---|---:|---:|---|
| tree A: plmbatch \`--jobs 1\` / \`cp -r\` | $a_cp | 1.4 | $(verdict "$a_cp" 1.4) |
| tree A: plmbatch \`--jobs 1\` / \`rsync -a\` | $a_rsync | 1.0 | $(verdict "$a_rsync" 1.0) |
| tree A: plmbatch \`--jobs 8\` / \`cp -r\` | $a8_cp | 0.4 | $(verdict "$a8_cp" 0.4) |
| tree A: plmbatch \`--jobs 8\` / \`xargs -P8 cp -r\` floor | $a8_xargs | 1.1 | $(verdict "$a8_xargs" 1.1) |
| tree A released again, unchanged: plmbatch, default workers / \`rsync -a --backup\` | $again | 1.0 | $(verdict "$again" 1.0) |
| tree B: plmbatch \`--jobs 1\` / \`cp -r\` | $b_cp | 1.1 | $(verdict "$b_cp" 1.1) |
| tree B: plmbatch \`--jobs 8\` / \`--jobs 1\` | $b8_b1 | 1.0 | $(verdict "$b8_b1" 1.0) |
| tree A, targets present, back-ups: plmbatch \`--jobs 1\` / \`rsync -a --backup\` | $backup | 1.0 | $(verdict "$backup" 1.0) |
| tree A, targets present, back-ups: plmbatch \`--jobs 8\` / \`rsync -a --backup\` | $backup8 | 0.4 | $(verdict "$backup8" 0.4) |
| tree A, durable: plmbatch \`--jobs 1\` / \`rsync -a --fsync\` | $durable | 1.0 | $(verdict "$durable" 1.0) |
| tree A, durable: plmbatch \`--jobs 8\` / \`rsync -a --fsync\` | $durable8 | 0.3 | $(verdict "$durable8" 0.3) |
| tree C: time per document, $last over $first documents | $growth | 1.2 | $(verdict "$growth" 1.2) |
| tree C: peak memory per document beyond its name (bytes) | $beyond | 1024 | $memory_ok |
| tree C, \`--jobs 8\`: time per document, $last over $first documents | $growth8 | 1.2 | $(verdict "$growth8" 1.2) |
| tree C, \`--jobs 8\`: largest process's memory per document beyond its name (bytes) | $beyond8 | 1024 | $memory8_ok |
| \`ValidateDoc\`: time per call, 100,000 over 10 listed paths | $validate | 1.5 | $(verdict "$validate" 1.5) |
| duplicate names: time per call, 100,000 over 10 listed paths | $duplicate | 1.5 | $(verdict "$duplicate" 1.5) |
| \`getAndCreateTargetDir\`: time per call, 1,000 over 10 mapping lines | $mapping | 1.5 | $(verdict "$mapping" 1.5) |
TARGETS

cat <<WORKERS

## Memory with workers

Tree A with \`--jobs 8\`: the largest process (the parent or one worker, GNU time) peaks at **$worker_peak MiB**;
all processes of the run together, sampled every 10 ms, at **$all_peak MiB**.
WORKERS

if [[ -n $syscalls && -s $syscalls ]]; then
  cat <<CALLS

## System calls per document

One run of tree A scaled down to 2,000 documents by each, counted by \`strace -f -c\` (the calls made at least
once in 100 documents). Beyond the atomic-copy floor, plmbatch makes the checks that a document meets on its
way: admitted, selected and opened on one look at its file (a stat and a read check: nothing is written
before its save, so the three take one answer), its receiving folder checked (a stat and a write check),
its target looked at (a stat); and its source is looked at again after it is read (an \`fstat\`), so
that a torn copy never takes the name.

| system call | plmbatch \`--jobs 1\` | \`cp -r\` | atomic copy (floor) |
|---|---:|---:|---:|
$(awk -F'\t' '{ printf "| %s | %s | %s | %s |\n", ($1 == "total" ? "**total**" : "`" $1 "`"), $2, $3, $4 }' "$syscalls")
CALLS
fi

if [[ -n $instructions ]]; then
  cat <<COUNT

## Instruction count

One run of tree A scaled down to 2,000 documents under callgrind (\`bench/run.sh --callgrind\` repeats it and
shows where the instructions go): **$(printf "%'d" "$instructions") instructions (Ir)**, user space only; this
number does not drift with the load of the machine.
COUNT
fi
