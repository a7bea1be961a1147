// Makes the names of earlier copies durable: one syncfs per file system that holds the given directories.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {

Status SyncFileSystems(const std::vector<std::string>& windowsDirs) {
  std::set<dev_t> synced;
  for (const std::string& dir : windowsDirs) {
    std::string native;
    Status status = ToNative(dir, native);
    if (!status.ok()) return status;
    const UniqueFd fd(sys::OpenAt(AT_FDCWD, native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
      if (errno == ENOENT) continue;  // no copy went there
      return ErrnoFailure(errno, dir, "cannot open the directory to sync it");
    }
    struct stat st {};
    if (sys::StatFd(fd.get(), &st) != 0) return ErrnoFailure(errno, dir, "cannot get its file information");
    if (!synced.insert(st.st_dev).second) continue;
    if (sys::SyncFileSystem(fd.get()) != 0) {
      return ErrnoFailure(errno, dir, "cannot sync the file system that holds it");
    }
  }
  return Status::Ok();
}

}  // namespace velos
