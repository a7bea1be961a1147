// Putting a run back: a file moved over another, a file removed, an empty folder removed; one system call
// each.
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

// Converts in two steps, from Windows form to native and from native to UTF-16. `wide` is for use
// only after an Ok status; text that WidePath rejects gives EINVAL.
Status WideOf(std::string_view windowsPath, std::wstring& wide) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  if (!WidePath(native, wide)) return Failure(EINVAL, windowsPath, "the path is not valid UTF-8");
  return Status::Ok();
}

}  // namespace

// Both paths are converted before the move, so one that cannot be converted fails with nothing
// changed on disk.
Status MoveReplacing(std::string_view fromWindowsPath, std::string_view toWindowsPath) {
  std::wstring from, to;
  Status status = WideOf(fromWindowsPath, from);
  if (status.ok()) status = WideOf(toWindowsPath, to);
  if (!status.ok()) return status;
  // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails rather than becoming a
  // copy and a delete.
  const SysError error = win::Move(from, to, MOVEFILE_REPLACE_EXISTING);
  if (error.failed()) return SystemFailure(error, toWindowsPath, "cannot put the file back");
  return Status::Ok();
}

Status RemoveFile(std::string_view windowsPath) {
  std::wstring path;
  Status status = WideOf(windowsPath, path);
  if (!status.ok()) return status;
  const SysError error = win::Delete(path);
  if (error.failed()) return SystemFailure(error, windowsPath, "cannot remove the file");
  return Status::Ok();
}

Status RemoveEmptyFolder(std::string_view windowsPath) {
  std::wstring path;
  Status status = WideOf(windowsPath, path);
  if (!status.ok()) return status;
  // The system refuses a folder that still has entries, so nothing inside it is lost.
  const SysError error = win::RemoveDir(path);
  if (error.failed()) return SystemFailure(error, windowsPath, "cannot remove the folder");
  return Status::Ok();
}

}  // namespace velos
