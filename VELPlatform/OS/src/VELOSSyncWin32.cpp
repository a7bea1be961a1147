// A durable copy's rename is written through on Windows (MOVEFILE_WRITE_THROUGH), so its name is on the disk
// when the copy returns: there is nothing left to sync. The directories are still checked for translation.
#include "VELOS.h"

namespace velos {

Status SyncDirectories(const std::vector<std::string>& windowsDirs) {
  for (const std::string& dir : windowsDirs) {
    std::string native;
    Status status = ToNative(dir, native);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

}  // namespace velos
