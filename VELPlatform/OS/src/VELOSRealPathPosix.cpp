// The real form of a path: the drive map applied, the links of its existing part followed.
#include <cerrno>
#include <climits>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"

namespace velos {

Status RealPath(std::string_view windowsPath, std::string& realPath, bool followLast) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  // The deepest level that exists is resolved; the levels below it follow as written.
  std::string rest, existing = native;
  if (!followLast) {
    const std::size_t slash = existing.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < existing.size()) {
      rest = existing.substr(slash + 1);
      existing.resize(slash == 0 ? 1 : slash);
    }
  }
  for (;;) {
    char resolved[PATH_MAX];
    if (sys::RealPath(existing.c_str(), resolved)) {
      realPath = resolved;
      if (!rest.empty() && realPath != "/") realPath += '/';
      realPath += rest;
      return Status::Ok();
    }
    if (errno != ENOENT && errno != ENOTDIR)
      return ErrnoFailure(errno, windowsPath, "cannot resolve the path");
    const std::size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos) return ErrnoFailure(errno, windowsPath, "cannot resolve the path");
    const std::string level = existing.substr(slash + 1);
    rest = rest.empty() ? level : level + "/" + rest;
    existing.resize(slash == 0 ? 1 : slash);
  }
}

}  // namespace velos
