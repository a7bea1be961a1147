// Reading a small regular file whole: what the handle opened is looked at before a byte is read.
#include <cerrno>

#include "VELOSReadFile.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {

Status ReadNative(const std::string& native, std::string_view windowsPath, std::uint64_t maxBytes,
                  std::string& content) {
  content.clear();
  std::wstring path;
  if (!WidePath(native, path)) return Failure(EINVAL, windowsPath, "the path is not valid UTF-8");
  UniqueHandle file;
  SysError error =
      win::OpenFile(path, GENERIC_READ, win::kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, file);
  if (error.failed()) return SystemFailure(error, windowsPath, "cannot open the file");
  BY_HANDLE_FILE_INFORMATION info{};
  error = win::StatHandle(file.get(), info);
  if (error.failed()) return SystemFailure(error, windowsPath, "cannot get its file information");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(file.get()) != FILE_TYPE_DISK)
    return Failure(EINVAL, windowsPath, "is not a regular file");
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxBytes) return Failure(EFBIG, windowsPath, "is too large");
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    error = win::ReadSome(file.get(), buffer, sizeof buffer, read);
    if (error.failed()) return SystemFailure(error, windowsPath, "cannot read the file");
    if (read == 0) break;
    if (content.size() + read > maxBytes) {
      content.clear();
      return Failure(EFBIG, windowsPath, "is too large");
    }
    content.append(buffer, read);
  }
  return Status::Ok();
}

}  // namespace velos
