// Reading regular files, a block at a time: what the handle opened is looked at before a byte is read.
#include <cerrno>

#include "VELOSReadFile.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {

// Opens a file and hands out its bytes in blocks. Open works on a local handle and moves it into
// _handle only after the last check, so on a new stream an early return leaves _handle null and
// Read answers EBADF.
struct ReadStream::Handle {
  UniqueHandle file;
};

ReadStream::ReadStream() = default;
ReadStream::~ReadStream() = default;

Status ReadStream::Open(const std::string& native, std::string_view shown, bool followLinks, bool& regular,
                        std::uint64_t& size) {
  regular = false;
  size = 0;
  _shown = shown;
  std::wstring path;
  if (!WidePath(native, path)) return Failure(EINVAL, shown, "the path is not valid UTF-8");
  UniqueHandle file;
  // Backup semantics let a directory be opened too, so it is reported as not regular rather than
  // as an error.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  SysError error = win::OpenFile(path, GENERIC_READ, win::kShareAll, OPEN_EXISTING, flags, file);
  if (error.failed()) return SystemFailure(error, shown, "cannot open the file");
  BY_HANDLE_FILE_INFORMATION info{};
  error = win::StatHandle(file.get(), info);
  if (error.failed()) return SystemFailure(error, shown, "cannot get its file information");
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      ::GetFileType(file.get()) != FILE_TYPE_DISK)
    return Status::Ok();
  regular = true;
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
  size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  _handle = std::make_unique<Handle>();
  _handle->file = std::move(file);
  return Status::Ok();
}

Status ReadStream::Read(char* buffer, std::size_t capacity, std::size_t& read) {
  read = 0;
  if (!_handle) return Failure(EBADF, _shown, "cannot read the file");
  DWORD got = 0;
  // The count is a 32-bit DWORD, so a larger request is cut to 1 GiB; callers must accept fewer
  // bytes than they asked for.
  const SysError error = win::ReadSome(
      _handle->file.get(), buffer, static_cast<DWORD>(capacity > 0x40000000 ? 0x40000000 : capacity), got);
  if (error.failed()) return SystemFailure(error, _shown, "cannot read the file");
  read = got;
  return Status::Ok();
}

}  // namespace velos
