// Listing a directory: one readdir pass; a stat only for the entries whose kind the directory does not tell
// (links, which are followed, and file systems that give no type).
#include <algorithm>
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {
namespace {

EntryKind KindOf(const dirent& entry, const std::string& native, const std::string& name) {
  if (entry.d_type == DT_REG) return EntryKind::Regular;
  if (entry.d_type == DT_DIR) return EntryKind::Directory;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return EntryKind::Other;
  struct stat st {};
  const std::string full = native.back() == '/' ? native + name : native + "/" + name;
  if (sys::StatAt(AT_FDCWD, full.c_str(), &st, 0) != 0) return EntryKind::Other;
  if (S_ISREG(st.st_mode)) return EntryKind::Regular;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// Whether the entry itself is a symbolic link: the directory says so, or a stat of the entry itself does.
bool IsLink(const dirent& entry, const std::string& native, const std::string& name) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  struct stat st {};
  const std::string full = native.back() == '/' ? native + name : native + "/" + name;
  return sys::StatAt(AT_FDCWD, full.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

Status ListDirectory(std::string_view windowsDir, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string native;
  Status status = ToNative(windowsDir, native);
  if (!status.ok()) return status;
  UniqueDir dir(sys::OpenDir(native.c_str()));
  if (dir.get() == nullptr) return ErrnoFailure(errno, windowsDir, "cannot list the folder");
  while (const dirent* d = sys::ReadDir(dir.get())) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    entry.translatable = IsSafeComponent(name) && IsValidUtf8(name);
    entry.kind = KindOf(*d, native, name);
    entry.link = IsLink(*d, native, name);
    entries.push_back(std::move(entry));
  }
  if (errno != 0) return ErrnoFailure(errno, windowsDir, "cannot read the folder");
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return Status::Ok();
}

}  // namespace velos
