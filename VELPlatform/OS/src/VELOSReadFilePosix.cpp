// Reading a small regular file whole. The open does not wait on a pipe or a device (O_NONBLOCK); what it
// opened is looked at before a byte is read.
#include <sys/stat.h>

#include <cerrno>

#include "VELOSReadFile.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {

Status ReadNative(const std::string& native, std::string_view windowsPath, std::uint64_t maxBytes,
                  std::string& content) {
  content.clear();
  UniqueFd fd(sys::OpenAt(AT_FDCWD, native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return ErrnoFailure(errno, windowsPath, "cannot open the file");
  struct stat st {};
  if (sys::StatFd(fd.get(), &st) != 0)
    return ErrnoFailure(errno, windowsPath, "cannot get its file information");
  if (!S_ISREG(st.st_mode)) return Failure(EINVAL, windowsPath, "is not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return Failure(EFBIG, windowsPath, "is too large");
  // The size may change while it is read: never more than the limit, and one byte past it says so.
  char buffer[65536];
  for (;;) {
    const ssize_t n = sys::Read(fd.get(), buffer, sizeof buffer);
    if (n < 0) return ErrnoFailure(errno, windowsPath, "cannot read the file");
    if (n == 0) break;
    if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
      content.clear();
      return Failure(EFBIG, windowsPath, "is too large");
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return Status::Ok();
}

}  // namespace velos
