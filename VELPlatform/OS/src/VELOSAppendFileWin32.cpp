// A file that lines are appended to: opened for appending only, so that each write lands at its end.
#include <cerrno>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {

struct AppendFile::Opened {
  UniqueHandle file;
  std::string path;
};

AppendFile::AppendFile() = default;
AppendFile::~AppendFile() = default;

Status AppendFile::Open(const std::string& nativePath) {
  std::wstring path;
  if (!WidePath(nativePath, path)) return Failure(EINVAL, nativePath, "the path is not valid UTF-8");
  UniqueHandle file;
  // OPEN_ALWAYS creates a missing file and keeps the content of an existing one. Others may read
  // and write it meanwhile, but without FILE_SHARE_DELETE they cannot rename or delete it.
  const SysError error = win::OpenFile(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, file);
  if (error.failed()) return SystemFailure(error, nativePath, "cannot open the file to append to it");
  _open = std::make_unique<Opened>(Opened{std::move(file), nativePath});
  return Status::Ok();
}

Status AppendFile::Append(std::string_view text) {
  if (!_open) return Failure(EBADF, "(no file)", "nothing is open to append to");
  while (!text.empty()) {
    DWORD written = 0;
    // A DWORD holds 32 bits, so a plain cast of a 4 GiB size would give 0. Each call is offered at
    // most 1 GiB: 2.5 GiB takes at least three rounds.
    const DWORD size = text.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(text.size());
    const SysError error = win::WriteSome(_open->file.get(), text.data(), size, written);
    if (error.failed()) return SystemFailure(error, _open->path, "cannot append to the file");
    if (written == 0) return Failure(EIO, _open->path, "cannot append to the file: the system wrote nothing");
    text.remove_prefix(written);
  }
  return Status::Ok();
}

void AppendFile::Close() {
  // Does nothing when no file is open. Afterwards Append fails with EBADF until an Open succeeds
  // again.
  _open.reset();
}

}  // namespace velos
