# Trees, batch files and targets of the benchmarks (sourced by bench/run.sh).

# make_tree DIR FOLDERS FILES_PER_FOLDER SIZE: DIR/dNNNN/dNNNN_fNNN.model, random content. Every file name
# is unique in the tree, so that no run has to make names unique.
make_tree() {
  local dir=$1 folders=$2 files=$3 size=$4 f name
  for ((f = 0; f < folders; f++)); do
    printf -v name 'd%04d' "$f"
    mkdir -p "$dir/$name"
    if ((files == 1 || size >= 1048576)); then
      local i
      for ((i = 0; i < files; i++)); do
        head -c "$size" /dev/urandom >"$(printf '%s/%s/%s_f%03d.model' "$dir" "$name" "$name" "$i")"
      done
    else
      head -c $((files * size)) /dev/urandom |
        split -b "$size" -a 3 -d --additional-suffix=.model - "$dir/$name/${name}_f"
    fi
  done
}

# write_batch FILE SOURCE_ROOT TREE TARGET_ROOT BACKUP: the batch that copies SOURCE_ROOT/TREE to
# TARGET_ROOT/TREE with one mapping line per source folder, the tree kept, replace on, trace off, back-ups
# BACKUP (Yes or No). C: is the source root, D: the target root.
write_batch() {
  local file=$1 root=$2 tree=$3 target=$4 backup=$5 d
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<Batch owner="0" modified="yes">'
    echo "  <Drive letter=\"C\" root=\"$root\"/>"
    echo "  <Drive letter=\"D\" root=\"$target\"/>"
    echo '  <DocumentType extension="model" name="Model"/>'
    echo '  <MappingDirectory key="\ PLMBATCH \">D:\unmapped</MappingDirectory>'
    echo '  <Input provider="File">'
    echo "    <Folder recursive=\"yes\" include=\"*.model\">C:\\$tree</Folder>"
    echo '  </Input>'
    echo '  <Output provider="File">'
    echo '    <Tag name="Directory_mapping">'
    for d in "$root/$tree"/*/; do
      d=${d%/}
      d=${d##*/}
      echo "      <Value>IN=C:\\$tree\\$d OUT=D:\\$tree\\$d RES=$d</Value>"
    done
    echo '    </Tag>'
    echo '    <Tag name="KeepFileTree"><Value>Yes</Value></Tag>'
    echo '    <Tag name="Rename_scope"><Value>No</Value></Tag>'
    echo '    <Tag name="File_replace"><Value>Yes</Value></Tag>'
    echo "    <Tag name=\"SaveBackUpData\"><Value>$backup</Value></Tag>"
    echo '  </Output>'
    echo '</Batch>'
  } >"$file"
}

# An empty target for the next run: the previous run's target is moved aside and $out made anew, so that $out
# is a real folder and no contender's path lookups pass through a link. The targets of earlier runs stay,
# across scenarios, until the session ends (or make_room needs their space): on ext4 without a journal, a new
# file is never given an inode freed in the last minute (the last six while its inode table block is
# unwritten) if it can be helped, and the allocator searches past every such inode for each new file, from the
# start of the group. A run made right after a large removal measures that search more than the program.
# A target made while keep_targets is 0 (the tree of big files, whose copies would fill the disk) goes
# before the next run instead: a few large files, whose removal frees few inodes.
target_count=0
keep_targets=1
out_kept=1
reset_target() {
  if [[ -d $out ]]; then
    if ((out_kept)); then
      target_count=$((target_count + 1))
      mkdir -p "$work/targets"
      mv "$out" "$work/targets/$target_count"
    else
      rm -rf "$out"
    fi
  fi
  mkdir "$out"
  out_kept=$keep_targets
}

# make_room KIB: removes the targets kept so far when the disk has less than KIB KiB (and 1 GiB) free; the
# runs that follow are then made among freshly freed inodes, so it says so.
make_room() {
  local need=$1 free
  free=$(df -P -k "$work" | awk 'NR == 2 { print $4 }')
  ((free >= need + 1048576)) && return 0
  echo "     (short of disk space: the targets so far are removed, so the next runs follow a removal)"
  rm -rf "$work/targets"
  sync
}

# check_count SCENARIO LABEL EXPECTED: stops the benchmark when a run did not leave EXPECTED files.
check_count() {
  local found
  found=$(find "$out/" -type f | wc -l)
  if ((found != $3)); then
    echo "bench/run.sh: $1, $2: $found files in the target, $3 expected" >&2
    exit 1
  fi
}

# write_windows_batch FILE SOURCE_ROOT TREE TARGET_ROOT: the batch of write_batch (back-ups off) for the
# Windows program under Wine: without drives (Windows keeps its letters to itself), every path as Wine names
# SOURCE_ROOT and TARGET_ROOT (Z:\...).
write_windows_batch() {
  local file=$1 win_src win_out line
  win_src=$(winepath -w "$2")
  win_out=$(winepath -w "$4")
  write_batch "$file.posix" "$2" "$3" "$4" No
  while IFS= read -r line; do
    [[ $line == *"<Drive "* ]] && continue
    line=${line//C:\\/"$win_src"\\}
    line=${line//D:\\/"$win_out"\\}
    printf '%s\n' "$line"
  done <"$file.posix" >"$file"
  rm -f "$file.posix"
}
