// Lexical resolution of a Windows path on a system without drives of its own: the drive-relative and
// relative forms are taken against CurrentDirectory(), which the drive map gives in Windows form.
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSWindowsPath.h"

namespace velos {

// A path already in canonical form that only ASCII names make up: an upper-case drive letter, ":\",
// then components joined by single backslashes, none of them "." or "..", no "/" and no trailing
// backslash, resolves to its own components, so the walk can be left out.
bool ResolvesToItself(std::string_view path) {
  const size_t n = path.size();
  if (n < 3 || path[0] < 'A' || path[0] > 'Z' || path[1] != ':' || path[2] != '\\') return false;
  const char* p = path.data();
  for (size_t i = 2; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == '\\') {
      // The component after this separator: not empty, not "." and not "..".
      const size_t j = i + 1;
      if (i == 2 && j == n) return true;  // the root of the drive
      if (j == n || p[j] == '\\') return false;
      if (p[j] == '.' && (j + 1 == n || p[j + 1] == '\\')) return false;
      if (p[j] == '.' && p[j + 1] == '.' && (j + 2 == n || p[j + 2] == '\\')) return false;
    } else if (c == '/' || c == '\0' || c >= 0x80) {
      return false;
    }
  }
  return true;
}

Status ResolveWindowsPath(std::string_view path, WindowsPath& out) {
  Status checked = CheckPathText(path);
  if (!checked.ok()) return checked;

  // Where the walk starts: the root of a drive, or the current directory.
  std::string_view rest = path;
  WindowsPath base;
  const bool hasDrive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
  if (hasDrive && path.size() >= 3 && IsSeparator(path[2])) {
    base.drive = UpperDrive(path[0]);
    rest = path.substr(3);
  } else {
    std::string current;
    Status status = CurrentDirectory(current);
    if (!status.ok())
      return Failure(EINVAL, path,
                     "is relative, and the current directory cannot be used: " + status.message);
    WindowsPath cwd;
    cwd.drive = current[0];
    WalkPath(cwd.parts, std::string_view(current).substr(3));
    if (hasDrive) {
      // "C:name": relative to the current directory when that is on drive C:, else to the root of C:.
      base.drive = UpperDrive(path[0]);
      if (base.drive == cwd.drive) base.parts = std::move(cwd.parts);
      rest = path.substr(2);
    } else if (IsSeparator(path[0])) {
      base.drive = cwd.drive;  // "\name": the root of the current drive
    } else {
      base = std::move(cwd);
    }
  }
  WalkPath(base.parts, rest);
  out = std::move(base);
  return Status::Ok();
}

}  // namespace velos
