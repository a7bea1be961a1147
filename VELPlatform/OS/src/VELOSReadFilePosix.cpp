// Reading regular files, a block at a time. The open does not wait on a pipe or a device (O_NONBLOCK); what
// it opened is looked at before a byte is read.
#include <sys/stat.h>

#include <cerrno>

#include "VELOSReadFile.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {

struct ReadStream::Handle {
  UniqueFd fd;
};

ReadStream::ReadStream() = default;
ReadStream::~ReadStream() = default;

Status ReadStream::Open(const std::string& native, std::string_view shown, bool followLinks, bool& regular,
                        std::uint64_t& size) {
  regular = false;
  size = 0;
  _shown = shown;
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
  UniqueFd fd(sys::OpenAt(AT_FDCWD, native.c_str(), flags));
  if (!fd.valid()) {
    if (!followLinks && errno == ELOOP) return Status::Ok();  // a link at the path
    return ErrnoFailure(errno, shown, "cannot open the file");
  }
  struct stat st {};
  if (sys::StatFd(fd.get(), &st) != 0) return ErrnoFailure(errno, shown, "cannot get its file information");
  if (!S_ISREG(st.st_mode)) return Status::Ok();
  regular = true;
  size = static_cast<std::uint64_t>(st.st_size);
  _handle = std::make_unique<Handle>();
  _handle->fd = std::move(fd);
  return Status::Ok();
}

Status ReadStream::Read(char* buffer, std::size_t capacity, std::size_t& read) {
  read = 0;
  if (!_handle) return Failure(EBADF, _shown, "cannot read the file");
  const ssize_t n = sys::Read(_handle->fd.get(), buffer, capacity);
  if (n < 0) return ErrnoFailure(errno, _shown, "cannot read the file");
  read = static_cast<std::size_t>(n);
  return Status::Ok();
}

}  // namespace velos
