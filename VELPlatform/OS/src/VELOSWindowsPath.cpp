/*
 * Splits Windows path text into components and joins a resolved drive and components back into
 * text. WalkPath hands each piece to WalkComponent, which edits the caller's list in place, so a
 * walk continues from the parts already there. CanonicalWindowsPath leaves the resolving to
 * ResolveWindowsPath.
 */
#include "VELOSWindowsPath.h"

#include <cerrno>

#include "VELOSStatusText.h"

namespace velos {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperDrive(char c) {
  // Expects a drive letter: other characters from 'a' up are shifted too, so '{' becomes '['.
  return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
}

void WalkPath(std::vector<std::string>& parts, std::string_view rest) {
  size_t start = 0;
  // Runs one step past the end so that the last component is walked too: "a//b" yields "a", "" and
  // "b".
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      WalkComponent(parts, rest.substr(start, i - start));
      start = i + 1;
    }
  }
}

std::string WindowsPath::Text() const {
  std::string text{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += parts[i];
  }
  return text;
}

void WalkComponent(std::vector<std::string>& parts, std::string_view component) {
  if (component.empty() || component == ".") return;
  if (component == "..") {
    if (!parts.empty()) parts.pop_back();
    return;
  }
  parts.emplace_back(component);
}

Status CheckPathText(std::string_view path) {
  if (path.empty()) return Failure(EINVAL, "\"\"", "an empty path names no file");
  if (path.find('\0') != std::string_view::npos)
    return Failure(EINVAL, path, "the path holds a NUL character");
  if (!IsValidUtf8(path)) return Failure(EINVAL, path, "the path is not valid UTF-8");
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return Failure(EINVAL, path, "network (UNC) and device paths are not supported");
  }
  return Status::Ok();
}

Status CanonicalWindowsPath(std::string_view path, std::string& out) {
  if (ResolvesToItself(path)) {
    out.assign(path);
    return Status::Ok();
  }
  WindowsPath resolved;
  Status status = ResolveWindowsPath(path, resolved);
  // On failure the caller's text stays as it was.
  if (status.ok()) out = resolved.Text();
  return status;
}

bool IsSafeComponent(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}

}  // namespace velos
