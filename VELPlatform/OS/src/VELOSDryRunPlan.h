// The plan of a dry run: the folders and files the run would have made so far, so that each later
// operation of the same dry run meets them as the run would, and fails where the run would fail. The
// back-ends consult it only in dry-run mode; switching the mode empties it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos::dryrun {

// True, with its information, when the path names a folder or file the dry run planned.
bool Planned(std::string_view windowsPath, EntryInfo& info);

// MakeDirectory without the disk: fails as the real call would (no folder to hold it, a file of that
// name, a folder that may not be written), else plans the folder.
Status MakeDirectory(std::string_view windowsPath);

// The source of a planned copy: what its file is, on the disk or in the plan.
struct PlannedSource {
  std::uint64_t size = 0;
  bool ownerWritable = true;  // the copy keeps the source's mode: a read-only source, a read-only copy
  std::uint64_t device = 0, inode = 0;  // its identity, for the copy of a file onto itself
  std::int64_t modifiedNs = 0;          // the copy keeps its modification time
};

// A planned file given as the source of a copy (a back-up by copy of a file the dry run wrote earlier): true,
// with what the copy would read.
bool PlannedAsSource(std::string_view windowsPath, PlannedSource& source);

// A copy without the disk, once its source was found readable: fails as the real copy would, in its words
// (no target folder, one that may not be written, a name taken with noReplace, a folder at the name), or
// changes nothing when the target is the source itself; else plans the target as a copy of `source`. A link
// at the target is a present entry and is replaced, never followed. With `keptAs`, what is present at the
// target is planned under the first free of backUpName, backUpName.1, ... and keptAs names it.
Status Copy(std::string_view dstDir, std::string_view dstName, const PlannedSource& source, bool noReplace,
            std::string_view backUpName, std::string* keptAs);

// Forgets every planned entry.
void Clear();

}  // namespace velos::dryrun
