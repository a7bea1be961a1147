// Makes the names of earlier copies durable: an fsync of each directory that holds them and of each one above
// it, once each. Only those directories are flushed: a sync of the whole file system would also wait for
// whatever else is being written to it.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {
namespace {

// The directory that holds `path` ("/" for a folder just under the root, "" above the root itself).
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (path == "/" || slash == std::string::npos) return {};
  return path.substr(0, std::max<std::size_t>(slash, 1));
}

}  // namespace

Status SyncDirectories(const std::vector<std::string>& windowsDirs) {
  std::set<std::string> synced;
  for (const std::string& dir : windowsDirs) {
    std::string native;
    Status status = ToNative(dir, native);
    if (!status.ok()) return status;
    // The directory, then each one above it up to the root, until one already synced.
    for (std::string path = native; !path.empty() && synced.insert(path).second; path = Parent(path)) {
      const UniqueFd fd(sys::OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!fd.valid()) {
        if (errno != ENOENT) return ErrnoFailure(errno, path, "cannot open the directory to sync it");
      } else if (sys::Sync(fd.get()) != 0) {
        return ErrnoFailure(errno, path, "cannot sync the directory");
      }
    }
  }
  return Status::Ok();
}

}  // namespace velos
