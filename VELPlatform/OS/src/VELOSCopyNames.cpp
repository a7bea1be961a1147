/*
 * Builds and checks the names a copy shows or tries; whether a back-up name is free shows only
 * when the caller's move refuses a taken one.
 */
#include "VELOSCopyNames.h"

#include <cerrno>

#include "VELOSStatusText.h"

namespace velos {

std::string Shown(std::string_view dir, std::string_view name) {
  std::string shown(dir);
  // An empty dir gets no separator, so the name stands alone.
  if (!shown.empty() && shown.back() != '\\' && shown.back() != '/') shown += '\\';
  shown += name;
  return shown;
}

Status CheckCopyName(std::string_view name, std::string_view dir) {
  if (!IsSafeComponent(name)) {
    return Failure(EINVAL, Shown(dir, name),
                   "the file name must be one plain name (no separator, not . or ..)");
  }
  if (!IsValidUtf8(name)) return Failure(EINVAL, Shown(dir, name), "the file name is not valid UTF-8");
  return Status::Ok();
}

std::string BackUpCandidate(std::string_view backUpName, int number) {
  std::string name(backUpName);
  // The number follows the extension: "a.txt" with 2 gives "a.txt.2".
  if (number > 0) name += '.' + std::to_string(number);
  return name;
}

}  // namespace velos
