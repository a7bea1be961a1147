// Putting a run back: a file renamed over another, a file removed, an empty folder removed; one system call
// each.
#include <sys/stat.h>

#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"

namespace velos {

// Each function translates its Windows paths before it touches the disk, so a path that cannot be
// translated changes nothing. Failures name the Windows path, and a move names its target.
Status MoveReplacing(std::string_view fromWindowsPath, std::string_view toWindowsPath) {
  std::string from, to;
  Status status = ToNative(fromWindowsPath, from);
  if (status.ok()) status = ToNative(toWindowsPath, to);
  if (!status.ok()) return status;
  if (sys::RenameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()) != 0)
    return ErrnoFailure(errno, toWindowsPath, "cannot put the file back");
  return Status::Ok();
}

Status RemoveFile(std::string_view windowsPath) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  // Unlinking a symbolic link removes the link and leaves its target; a missing file is reported
  // as a failure.
  if (sys::Unlink(native.c_str()) != 0) return ErrnoFailure(errno, windowsPath, "cannot remove the file");
  return Status::Ok();
}

Status RemoveEmptyFolder(std::string_view windowsPath) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  if (sys::RemoveDir(native.c_str()) != 0) {
    // POSIX lets rmdir report a folder that is not empty as EEXIST or ENOTEMPTY; callers see only
    // the second.
    const int error = errno == EEXIST ? ENOTEMPTY : errno;
    return ErrnoFailure(error, windowsPath, "cannot remove the folder");
  }
  return Status::Ok();
}

}  // namespace velos
