// Creating one directory.
#include <cerrno>

#include "VELOSDryRunPlan.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

// Creates one directory and accepts one that is already there. MakeDirectory lets a dry run answer
// before the disk is touched, and uses KindAt only after the system call has failed, to choose
// between success and the fitting message.
EntryKind KindAt(std::string_view windowsPath) {
  EntryInfo info;
  return GetEntryInfo(windowsPath, info, AccessChecks::None).ok() ? info.kind : EntryKind::None;
}

}  // namespace

Status MakeDirectory(std::string_view windowsPath) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  if (IsDryRun()) return dryrun::MakeDirectory(windowsPath);
  std::wstring path;
  if (!WidePath(native, path)) return Failure(EINVAL, windowsPath, "the path is not valid UTF-8");

  const SysError error = win::MakeDir(path);
  if (!error.failed()) return Status::Ok();
  if (error.code == EEXIST) {
    if (KindAt(native) == EntryKind::Directory) return Status::Ok();
    return Failure(EEXIST, windowsPath, "cannot create the directory: a file of that name exists");
  }
  // The system says "path not found" for a file on the way as well; tell the two apart.
  if (error.code == ENOENT && error.system != 0) {
    const size_t slash = native.rfind('\\');
    // The bound leaves out the drive root: for C:\a\b the slash is at 4 and C:\a is looked up,
    // while for C:\a it is at 2 and the general error below stands.
    if (slash != std::string::npos && slash > 2 && KindAt(native.substr(0, slash)) == EntryKind::Regular) {
      return Failure(ENOTDIR, windowsPath, "cannot create the directory: a file is on the way");
    }
  }
  return SystemFailure(error, windowsPath, "cannot create the directory");
}

}  // namespace velos
