#!/usr/bin/env bash
# The RESULTS.md section of the merge of shard reports, to standard output.
#   merge-section.sh SAMPLES WORK_DIR
set -euo pipefail
samples=$1 work=$2
[[ -s $work/merge-sizes.txt ]] || exit 0
read -r n size0 size1 size2 <"$work/merge-sizes.txt"
# The medians of the merge's runs: wall user sys peak-KiB.
read -r wall user sys peak < <(awk -F'\t' '$1 == "report merge" { print $3 }' "$samples" | awk '
  { for (i = 1; i <= 4; i++) v[i, NR] = $i }
  END {
    for (i = 1; i <= 4; i++) {
      for (a = 1; a <= NR; a++) for (b = a + 1; b <= NR; b++) if (v[i, b] + 0 < v[i, a] + 0) { t = v[i, a]; v[i, a] = v[i, b]; v[i, b] = t }
      m[i] = NR % 2 ? v[i, (NR + 1) / 2] : (v[i, NR / 2] + v[i, NR / 2 + 1]) / 2
    }
    print m[1], m[2], m[3], m[4]
  }')
awk -v n="$n" -v s0="$size0" -v s1="$size1" -v s2="$size2" -v wall="$wall" -v user="$user" -v sys="$sys" \
  -v peak="$peak" 'BEGIN {
  total = s0 + s1 + s2; largest = s0; if (s1 > largest) largest = s1; if (s2 > largest) largest = s2
  mib = 1048576
  print ""
  print "## Merging shard reports"
  print ""
  printf "Tree C of %d documents run in three shards (`--shard K/3`, one after the other), then\n", n
  print "`plmbatch report merge r0.json r1.json r2.json -o all.json`: each report is read and checked one at a time,"
  print "then read again as the merged report is written, a document at a time (each shard report lists all the"
  print "batch'"'"'s candidates and its own documents)."
  print ""
  print "| reports (MiB) | largest report (MiB) | wall (s) | user (s) | sys (s) | peak memory (MiB) | peak / largest report |"
  print "|---:|---:|---:|---:|---:|---:|---:|"
  printf "| %.1f | %.1f | %.3f | %.2f | %.2f | %.1f | %.2f |\n", total / mib, largest / mib, wall, user, sys, peak / 1024, peak * 1024 / largest
}'
