// How the POSIX back-end names an entry in the calls of a copy while a FolderHandles object lives on the
// thread: by its name in a kept handle of its folder, instead of its whole path. With no object, or no handle
// to be had, the whole path. Lookups name their entries by whole paths.
#pragma once

#include <sys/stat.h>

#include <string>

#include "VELOS.h"

namespace velos::folders {

// The folder argument and the name of an *at call.
struct Place {
  int dirFd;         // a kept folder handle, or AT_FDCWD
  const char* name;  // the name in that folder, or the whole path; points into the path given
};

// The entry at the native path `path` (absolute, no trailing slash; it must outlive the answer). A path that
// names a kept folder itself gets its whole path (see Confirm).
Place Of(const std::string& path);

// The native folder `dir` itself, for a call that works in it (the creation of an unnamed file): its handle
// and ".", or its whole path.
Place In(const std::string& dir);

// Called after a stat of `path` by its whole path (`st` null when nothing could be looked at there): a kept
// handle of that path goes unless `st` is the folder it holds.
void Confirm(const std::string& path, const struct stat* st);

// Before an operation works in the native folder `dir` through its kept handle: the folder at that path is
// looked at by its whole path, and the handle goes unless it holds that folder (a later call opens the one
// now there); a look at that path since the last operation in it (Confirm) stands for it. Nothing is done
// when no handle of `dir` is kept.
void ConfirmBeforeUse(const std::string& dir);

// The answer of the thread's last GetEntryInfo, when the object reuses it, `path` is the same and `checks`
// asks for no more than it made; an answer is given once.
bool Recall(const std::string& path, AccessChecks checks, EntryInfo& info);
// Keeps the answer of a GetEntryInfo for Recall.
void Remember(const std::string& path, AccessChecks checks, const EntryInfo& info);

}  // namespace velos::folders
