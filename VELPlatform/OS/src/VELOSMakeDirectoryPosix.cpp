// Creating one directory.
#include <sys/stat.h>

#include <cerrno>

#include "VELOSDryRunPlan.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"

namespace velos {

// Creates the directory under its native path, or hands the request to the dry run before any
// system call. One that already exists counts as success.
Status MakeDirectory(std::string_view windowsPath) {
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  if (IsDryRun()) return dryrun::MakeDirectory(windowsPath);

  if (sys::MakeDir(native.c_str(), 0777) == 0) return Status::Ok();
  const int error = errno;
  if (error == EEXIST) {
    struct stat st {};
    // Flags 0 follow a link, so a symbolic link to a directory also passes.
    if (sys::StatAt(AT_FDCWD, native.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode)) return Status::Ok();
    return Failure(EEXIST, windowsPath, "cannot create the directory: a file of that name exists");
  }
  return ErrnoFailure(error, windowsPath, "cannot create the directory");
}

}  // namespace velos
