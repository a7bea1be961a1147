// The real form of a path: the final path of its deepest existing level (links, junctions and drive
// aliases followed), the levels below it as written, the whole case folded as the system compares names.
#include <cerrno>

#include "VELOS.h"
#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {

Status RealPath(std::string_view windowsPath, std::string& realPath, bool followLast) {
  std::string canonical;
  Status status = CanonicalWindowsPath(windowsPath, canonical);
  if (!status.ok()) return status;
  std::string rest, existing = canonical;
  if (!followLast) {
    const std::size_t slash = existing.find_last_of('\\');
    if (slash != std::string::npos && slash >= 2 && slash + 1 < existing.size()) {
      rest = existing.substr(slash + 1);
      existing.resize(slash == 2 ? 3 : slash);
    }
  }
  for (;;) {
    std::wstring path, finalPath;
    if (!WidePath(existing, path)) return Failure(EINVAL, windowsPath, "the path is not valid UTF-8");
    const SysError error = win::FinalPath(path, finalPath);
    if (!error.failed()) {
      std::string found = ToUtf8(finalPath);
      if (found.rfind("\\\\?\\UNC\\", 0) == 0) {
        found = "\\" + found.substr(7);
      } else if (found.rfind("\\\\?\\", 0) == 0) {
        found = found.substr(4);
      }
      if (!rest.empty() && found.back() != '\\') found += '\\';
      found += rest;
      std::wstring wide;
      ToWide(found, wide);
      const std::u16string folded = FoldCase(std::u16string(wide.begin(), wide.end()));
      realPath = ToUtf8(std::wstring(folded.begin(), folded.end()));
      return Status::Ok();
    }
    if (error.code != ENOENT && error.code != ENOTDIR)
      return SystemFailure(error, windowsPath, "cannot resolve the path");
    const std::size_t slash = existing.find_last_of('\\');
    if (slash == std::string::npos || slash < 3) {
      // Not even the drive's root exists: the path is taken as written.
      std::wstring wide;
      ToWide(canonical, wide);
      const std::u16string folded = FoldCase(std::u16string(wide.begin(), wide.end()));
      realPath = ToUtf8(std::wstring(folded.begin(), folded.end()));
      return Status::Ok();
    }
    const std::string level = existing.substr(slash + 1);
    rest = rest.empty() ? level : level + "\\" + rest;
    existing.resize(slash == 2 ? 3 : slash);
  }
}

}  // namespace velos
