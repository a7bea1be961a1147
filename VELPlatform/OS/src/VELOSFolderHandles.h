// How the POSIX back-end names an entry in the calls of a copy while a FolderHandles object lives on the
// thread: by its name in a kept handle of its folder, instead of its whole path. With no object, or no handle
// to be had, the whole path. Lookups name their entries by whole paths.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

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

// The answers are kept by the Windows path the caller gave (the drive map does not change while the object
// lives), so that a path answered is not translated again.
// The answer of the GetEntryInfo that looked at `windowsPath` while the object lives, when it keeps one per
// path and `checks` asks for nothing that was not checked there (nothing there answers every check).
bool Recall(std::string_view windowsPath, AccessChecks checks, EntryInfo& info);
// Keeps the answer of a GetEntryInfo for Recall.
void Remember(std::string_view windowsPath, AccessChecks checks, const EntryInfo& info);
// Whether the caller may read `windowsPath`, when a kept answer tells; otherwise false, and MayRead looks.
bool RecallReadable(std::string_view windowsPath, bool& readable);
// Adds the result of a read check of `windowsPath` to its kept answer, if it has one.
void RememberReadable(std::string_view windowsPath, bool readable);

}  // namespace velos::folders
