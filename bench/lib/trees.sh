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

# An empty target for the next run: $out becomes a link to a new folder. The targets of earlier runs stay
# until clear_targets, so that no run creates its files among the inodes that a removal has just freed (ext4
# then searches past them for every new file, whoever creates it).
# With keep_targets 0 (the tree of big files, whose copies would fill the disk) each run's target goes first.
target_count=0
keep_targets=1
reset_target() {
  ((keep_targets)) || rm -rf "$work/targets"
  target_count=$((target_count + 1))
  mkdir -p "$work/targets/$target_count"
  ln -sfn "$work/targets/$target_count" "$out"
}

# Removes the targets of the runs so far, and lets the removal reach the disk.
clear_targets() {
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
