# Timing one run and counting the instructions of one (sourced by bench/run.sh).

# measure SCENARIO LABEL ROUND COMMAND: runs COMMAND (split at blanks) once; unless ROUND is 0 (the warm-up)
# appends "SCENARIO<TAB>LABEL<TAB>wall user sys peak-KiB" to $samples. A failing command stops everything.
measure() {
  local scenario=$1 label=$2 round=$3 start end user sys rss
  local -a argv
  read -ra argv <<<"$4"
  start=$EPOCHREALTIME
  if ! /usr/bin/time -f '%U %S %M' -o "$work/time.out" "${argv[@]}" >"$work/command.out" 2>&1; then
    echo "bench/run.sh: $scenario, $label failed:" >&2
    cat "$work/command.out" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  read -r user sys rss <"$work/time.out"
  ((round == 0)) && return 0
  printf '%s\t%s\t%s %s %s %s\n' "$scenario" "$label" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')" "$user" "$sys" "$rss" >>"$samples"
}

# callgrind_count DIR [verbose]: the instructions (Ir) of one plmbatch run of tree A scaled down to 2,000
# documents (20 folders of 100 files of 4 KiB). Prints the count; with "verbose" also the functions that
# cost most, and keeps the profile.
callgrind_count() {
  local dir=$1 verbose=${2:-}
  mkdir -p "$dir/src" "$dir/out/A"
  make_tree "$dir/src/A" 20 100 4096
  write_batch "$dir/batch.xml" "$dir/src" A "$dir/out" No
  valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" \
    "$plmbatch" run "$dir/batch.xml" --quiet --no-progress --jobs 1 >"$dir/run.out" 2>"$dir/valgrind.out" || {
    cat "$dir/run.out" "$dir/valgrind.out" >&2
    exit 1
  }
  local found
  found=$(find "$dir/out" -type f | wc -l)
  ((found == 2000)) || { echo "bench/run.sh: the instruction-count run wrote $found files, not 2000" >&2; exit 1; }
  local total
  total=$(awk '/^(summary|totals):/ { print $2; exit }' "$dir/callgrind.out")
  if [[ -n $verbose ]]; then
    echo "Instructions (Ir) of one run of tree A scaled down to 2,000 documents: $total"
    if command -v callgrind_annotate >/dev/null; then
      callgrind_annotate --inclusive=no "$dir/callgrind.out" 2>/dev/null | sed -n '1,40p'
    fi
    cp "$dir/callgrind.out" "$repo/build/callgrind.plmbatch.out"
    echo "Profile kept in build/callgrind.plmbatch.out (callgrind_annotate --inclusive=yes shows callers' totals)."
  else
    echo "$total"
  fi
}

# syscall_counts DIR: the system calls per document of one run of tree A scaled down to 2,000 documents by
# plmbatch (--jobs 1), cp -r and the atomic-copy floor, counted by strace. Prints "name<TAB>plmbatch<TAB>cp
# -r<TAB>floor" lines, calls per document, the names that any of the three makes at least once a document in
# 100, and a "total" line.
syscall_counts() {
  local dir=$1 contender
  mkdir -p "$dir/src" "$dir/out/A"
  make_tree "$dir/src/A" 20 100 4096
  write_batch "$dir/batch.xml" "$dir/src" A "$dir/out" No
  strace -f -c -o "$dir/plmbatch.txt" "$plmbatch" run "$dir/batch.xml" --quiet --no-progress --jobs 1 >/dev/null
  strace -f -c -o "$dir/cp.txt" cp -r "$dir/src/A" "$dir/out/cp"
  mkdir -p "$dir/out/floor"
  strace -f -c -o "$dir/floor.txt" "$floor" "$dir/src/A" "$dir/out/floor"
  for contender in plmbatch cp floor; do
    awk -v c="$contender" '$NF ~ /^[a-z_0-9]+$/ && $NF != "syscall" && $NF != "total" {
      print c "\t" $NF "\t" $4 }' "$dir/$contender.txt"
  done | awk -F'\t' -v docs=2000 '
    { n[$2, $1] = $3; names[$2] = 1; sum[$1] += $3 }
    END {
      for (name in names) {
        p = n[name, "plmbatch"] / docs; c = n[name, "cp"] / docs; f = n[name, "floor"] / docs
        if (p >= 0.01 || c >= 0.01 || f >= 0.01) printf "%s\t%.2f\t%.2f\t%.2f\n", name, p, c, f
      }
      printf "total\t%.2f\t%.2f\t%.2f\n", sum["plmbatch"] / docs, sum["cp"] / docs, sum["floor"] / docs
    }' | sort -t$'\t' -k2,2nr
}

# sample_total_rss COMMAND: runs COMMAND (split at blanks) once, sampling every 10 ms the resident size of it
# and of every process below it; prints the largest sum seen, in KiB.
sample_total_rss() {
  local -a argv
  read -ra argv <<<"$1"
  "${argv[@]}" >/dev/null 2>&1 &
  local root=$! largest=0
  while kill -0 "$root" 2>/dev/null; do
    local total
    total=$(ps -e -o pid=,ppid=,rss= | awk -v root="$root" '
      { parent[$1] = $2; rss[$1] = $3 }
      END {
        for (p in rss) { q = p; while (q != "" && q != root && q != 1 && q != 0) q = parent[q]; if (q == root) sum += rss[p] }
        print sum + 0
      }')
    ((total > largest)) && largest=$total
    sleep 0.01
  done
  wait "$root" || true
  echo "$largest"
}
