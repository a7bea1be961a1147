// The two ways of naming a small file to read whole: a Windows path of the drive map, or a native path.
#include "VELOSReadFile.h"

namespace velos {

Status ReadRegularFile(std::string_view windowsPath, std::uint64_t maxBytes, std::string& content) {
  content.clear();
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  return ReadNative(native, windowsPath, maxBytes, content);
}

Status ReadNativeFile(const std::string& nativePath, std::uint64_t maxBytes, std::string& content) {
  return ReadNative(nativePath, nativePath, maxBytes, content);
}

}  // namespace velos
