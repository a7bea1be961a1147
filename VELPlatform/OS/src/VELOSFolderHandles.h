// How the POSIX back-end names an entry in its calls while a FolderHandles object lives on the thread: by its
// name in a kept handle of its folder, instead of its whole path. With no object, or no handle to be had,
// the whole path.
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

// The answer of the GetEntryInfo that looked at `path` while the object lives, when it keeps one per path
// and `checks` asks for nothing that was not checked there (nothing there answers every check).
bool Recall(const std::string& path, AccessChecks checks, EntryInfo& info);
// Keeps the answer of a GetEntryInfo for Recall.
void Remember(const std::string& path, AccessChecks checks, const EntryInfo& info);
// Whether the caller may read `path`, when a kept answer tells; otherwise false, and MayRead looks.
bool RecallReadable(const std::string& path, bool& readable);
// Adds the result of a read check of `path` to its kept answer, if it has one.
void RememberReadable(const std::string& path, bool readable);

}  // namespace velos::folders
