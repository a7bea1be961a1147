// Paths on Windows: the native form is the Windows form itself. The system resolves relative and
// drive-relative paths (GetFullPathNameW, with its current directory per drive); there is no drive map.
#include <cerrno>

#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"
#include "VELOSWindowsPath.h"

namespace velos {
namespace {

// Splits an absolute path that the system gave ("C:\a\b") into drive and parts; false for any other form
// (a UNC path, or a device such as "\\.\CON" that a reserved name resolves to).
bool SplitSystemPath(const std::string& text, WindowsPath& out) {
  if (text.size() < 3 || !IsDriveLetter(text[0]) || text[1] != ':' || !IsSeparator(text[2])) return false;
  out.drive = UpperDrive(text[0]);
  out.parts.clear();
  WalkPath(out.parts, std::string_view(text).substr(3));
  return true;
}

// GetFullPathNameW, whatever the length.
bool FullPath(const std::wstring& path, std::wstring& full) {
  full.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return false;
    if (length < full.size()) {
      full.resize(length);
      return true;
    }
    full.resize(length);  // the size it needs, terminator included
  }
}

}  // namespace

// The system's resolution drops trailing dots and spaces and refuses device names: always ask it.
bool ResolvesToItself(std::string_view) {
  return false;
}

Status ResolveWindowsPath(std::string_view path, WindowsPath& out) {
  Status status = CheckPathText(path);
  if (!status.ok()) return status;
  std::wstring wide;
  if (!ToWide(path, wide)) return Failure(EINVAL, path, "the path is not valid UTF-8");

  // The system drops trailing dots and spaces of the names; some versions one at a time, so the result is
  // taken again until it no longer changes: a canonical path is its own canonical form.
  std::wstring full;
  for (int pass = 0; pass < 8; ++pass) {
    if (!FullPath(wide, full)) return Failure(EINVAL, path, "the system cannot make it an absolute path");
    if (full == wide) break;
    wide = full;
  }
  bool exact = true;
  const std::string text = ToUtf8(full, &exact);
  if (!exact || !SplitSystemPath(text, out)) {
    return Failure(EINVAL, path, "names a device or a network path (" + text + "), not a file on a drive");
  }
  return Status::Ok();
}

Status MapDrive(char letter, const std::string&) {
  // "C: drive letters are ...": the letter is the subject of the sentence.
  return Failure(ENOTSUP, std::string{letter},
                 "drive letters are the system's own on Windows and cannot be mapped");
}

void ResetDriveMap() {}

Status ToNative(std::string_view windowsPath, std::string& native) {
  return CanonicalWindowsPath(windowsPath, native);
}

Status FromNative(std::string_view nativePath, std::string& windowsPath) {
  return CanonicalWindowsPath(nativePath, windowsPath);
}

Status CurrentDirectory(std::string& windowsPath) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    SysError error;
    const DWORD length = win::CurrentDirectory(buffer, error);
    if (length == 0) return SystemFailure(error, "the current directory", "cannot be read");
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length);
  }
  WindowsPath current;
  if (!SplitSystemPath(ToUtf8(buffer), current)) {
    return Failure(EINVAL, ToUtf8(buffer), "the current directory is not on a drive");
  }
  windowsPath = current.Text();
  return Status::Ok();
}

}  // namespace velos
