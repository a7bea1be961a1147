// Listing a directory: one readdir pass, then one stat per entry for its kind.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSUniqueFd.h"

namespace velos {

Status ListDirectory(std::string_view windowsDir, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string native;
  Status status = ToNative(windowsDir, native);
  if (!status.ok()) return status;
  UniqueDir dir(::opendir(native.c_str()));
  if (dir.get() == nullptr) return ErrnoFailure(errno, windowsDir, "cannot list the folder");
  errno = 0;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    entry.translatable = IsSafeComponent(name) && IsValidUtf8(name);
    struct stat st {};
    const std::string full = native.back() == '/' ? native + name : native + "/" + name;
    if (::stat(full.c_str(), &st) != 0) {
      entry.kind = EntryKind::Other;
    } else if (S_ISREG(st.st_mode)) {
      entry.kind = EntryKind::Regular;
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = EntryKind::Directory;
    } else {
      entry.kind = EntryKind::Other;
    }
    entries.push_back(std::move(entry));
    errno = 0;
  }
  if (errno != 0) return ErrnoFailure(errno, windowsDir, "cannot read the folder");
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return Status::Ok();
}

}  // namespace velos
