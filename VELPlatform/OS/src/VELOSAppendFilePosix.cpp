// A file that lines are appended to: opened with O_APPEND, so that each write lands at its end.
#include <fcntl.h>

#include <cerrno>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {

struct AppendFile::Opened {
  UniqueFd fd;
  std::string path;
};

AppendFile::AppendFile() = default;
AppendFile::~AppendFile() = default;

Status AppendFile::Open(const std::string& nativePath) {
  UniqueFd fd(
      sys::OpenAt(AT_FDCWD, nativePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666));
  if (!fd.valid()) return ErrnoFailure(errno, nativePath, "cannot open the file to append to it");
  // Replaced only once the open has succeeded, so a failed Open leaves an earlier file in use.
  _open = std::make_unique<Opened>(Opened{std::move(fd), nativePath});
  return Status::Ok();
}

Status AppendFile::Append(std::string_view text) {
  if (!_open) return Failure(EBADF, "(no file)", "nothing is open to append to");
  // A write may take only part of the text: of 10 bytes with 4 taken, the other 6 go in the next
  // round. A failure midway leaves the earlier bytes in the file.
  while (!text.empty()) {
    const ssize_t n = sys::Write(_open->fd.get(), text.data(), text.size());
    if (n < 0) return ErrnoFailure(errno, _open->path, "cannot append to the file");
    // A zero result leaves the text as long as it was, so going on could loop forever.
    if (n == 0) return Failure(EIO, _open->path, "cannot append to the file: the system wrote nothing");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status::Ok();
}

void AppendFile::Close() {
  _open.reset();
}

}  // namespace velos
