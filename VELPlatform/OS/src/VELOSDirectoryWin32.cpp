// Listing a directory: one FindFirstFileExW pass; links are followed for their kind.
#include <algorithm>
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

EntryKind KindOf(const WIN32_FIND_DATAW& found, const std::wstring& folder) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link: the kind of what it leads to; a dangling one is Other.
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD type = FILE_TYPE_UNKNOWN;
    std::wstring path = folder;
    path += L'\\';
    path += found.cFileName;
    if (win::StatPath(path, info, type).failed()) return EntryKind::Other;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
    return type == FILE_TYPE_DISK ? EntryKind::Regular : EntryKind::Other;
  }
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory : EntryKind::Regular;
}

DirectoryEntry EntryOf(const WIN32_FIND_DATAW& found, const std::wstring& folder) {
  DirectoryEntry entry;
  bool exact = true;
  entry.name = ToUtf8(found.cFileName, &exact);
  entry.translatable = exact && IsSafeComponent(entry.name);
  entry.kind = KindOf(found, folder);
  // A symbolic link or a junction; other reparse points (placeholders of cloud files) are files.
  entry.link =
      (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
  return entry;
}

}  // namespace

Status ListDirectory(std::string_view windowsDir, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string native;
  Status status = ToNative(windowsDir, native);
  if (!status.ok()) return status;
  std::wstring folder;
  if (!WidePath(native, folder)) return Failure(EINVAL, windowsDir, "the path is not valid UTF-8");
  if (folder.back() == L'\\') folder.pop_back();  // a drive root

  WIN32_FIND_DATAW found{};
  HANDLE first = INVALID_HANDLE_VALUE;
  const SysError error = win::FindFirst(folder + L"\\*", FIND_FIRST_EX_LARGE_FETCH, found, first);
  UniqueFind find(first);
  if (error.failed()) {
    // An empty drive root has not even "." and "..".
    if (error.system == ERROR_FILE_NOT_FOUND) {
      EntryInfo info;
      if (GetEntryInfo(native, info, AccessChecks::None).ok() && info.kind == EntryKind::Directory)
        return Status::Ok();
    }
    return SystemFailure(error, windowsDir, "cannot list the folder");
  }
  for (;;) {
    const std::wstring_view wideName = found.cFileName;
    if (wideName != L"." && wideName != L"..") entries.push_back(EntryOf(found, folder));
    const SysError next = win::FindNext(find.get(), found);
    if (next.failed() && next.system == ERROR_NO_MORE_FILES) break;
    if (next.failed()) return SystemFailure(next, windowsDir, "cannot read the folder");
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return Status::Ok();
}

}  // namespace velos
