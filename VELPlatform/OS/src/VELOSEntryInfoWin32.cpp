// What is at a path: one handle-based information call (links followed, or not), plus the caller's access
// checks that are asked for.
#include <cerrno>

#include "VELOSDryRunPlan.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"
#include "VELOSWin32Time.h"

namespace velos {

namespace {

// One handle-based information call, links followed or not, and the access checks asked for.
Status LookAt(std::string_view windowsPath, EntryInfo& info, AccessChecks checks, bool followLinks) {
  info = EntryInfo{};
  if (IsDryRun() && dryrun::Planned(windowsPath, info)) return Status::Ok();
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  std::wstring path;
  if (!WidePath(native, path)) return Failure(EINVAL, windowsPath, "the path is not valid UTF-8");

  BY_HANDLE_FILE_INFORMATION file{};
  DWORD type = FILE_TYPE_UNKNOWN;
  const SysError error = win::StatPath(path, file, type, followLinks);
  if (error.failed()) {
    // Nothing there, or a file where a directory was expected on the way: no entry, not an error.
    if (error.code == ENOENT || error.code == ENOTDIR) return Status::Ok();
    return SystemFailure(error, windowsPath, "cannot get its file information");
  }
  info.link = !followLinks && (file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool directory = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (info.link) {
    info.kind = EntryKind::Other;
  } else if (directory) {
    info.kind = EntryKind::Directory;
  } else if (type == FILE_TYPE_DISK) {
    info.kind = EntryKind::Regular;
    info.size = (static_cast<std::uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
  } else {
    info.kind = EntryKind::Other;
  }
  info.device = file.dwVolumeSerialNumber;
  info.inode = (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
  info.modifiedNs = NanosecondsSinceEpoch(file.ftLastWriteTime);
  // The read-only attribute of a folder does not stop files from being added to it.
  info.ownerWritable = directory || (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  if (checks == AccessChecks::Read || checks == AccessChecks::ReadWrite) {
    info.callerReadable = win::MayAccess(path, /*write=*/false);
  }
  if (checks == AccessChecks::Write || checks == AccessChecks::ReadWrite) {
    info.callerWritable = info.ownerWritable && win::MayAccess(path, /*write=*/true);
  }
  return Status::Ok();
}

}  // namespace

Status GetEntryInfo(std::string_view windowsPath, EntryInfo& info, AccessChecks checks) {
  return LookAt(windowsPath, info, checks, /*followLinks=*/true);
}

Status GetEntryInfoNoFollow(std::string_view windowsPath, EntryInfo& info) {
  return LookAt(windowsPath, info, AccessChecks::None, /*followLinks=*/false);
}

bool MayRead(std::string_view windowsPath) {
  EntryInfo planned;
  if (IsDryRun() && dryrun::Planned(windowsPath, planned)) return true;
  std::string native;
  std::wstring path;
  return ToNative(windowsPath, native).ok() && WidePath(native, path) &&
         win::MayAccess(path, /*write=*/false);
}

bool MayCreateIn(std::string_view windowsDir) {
  std::string native;
  std::wstring path;
  return ToNative(windowsDir, native).ok() && WidePath(native, path) && win::MayAccess(path, /*write=*/true);
}

}  // namespace velos
