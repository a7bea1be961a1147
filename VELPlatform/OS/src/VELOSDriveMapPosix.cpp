// The drive map of the POSIX back-end: which native folder each drive letter stands for, and the translation
// of paths between the two forms. Z: is "/" until the host says otherwise.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <optional>

#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSWindowsPath.h"

namespace velos {
namespace {

// Translates paths between Windows and native form through one process-wide table of 26 optional
// roots, guarded by a mutex. MapDrive and ResetDriveMap change the table; ToNative looks a root up
// by its letter, and FromNative searches for the deepest root that holds the path. Native roots go
// through NativeParts and then NativeText before they are stored, so text and components agree and
// lookups can compare component by component. CurrentDirectory is the native working directory
// passed through FromNative.
struct NativeRoot {
  std::string text;                // "/" or "/a/b", no trailing slash
  std::vector<std::string> parts;  // its components
};

class DriveMap {
 public:
  DriveMap() { Reset(); }

  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& root : roots_) root.reset();
    roots_['Z' - 'A'] = NativeRoot{"/", {}};
  }

  // The letter indexes the array unchecked, so it must already be an upper-case A to Z; MapDrive
  // folds it first. A root set earlier for the drive is replaced.
  void Set(char drive, NativeRoot root) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_[drive - 'A'] = std::move(root);
  }

  // Puts the root of `drive` in `out`, with room for `more` bytes after it; false when it is not mapped.
  bool AssignRoot(char drive, size_t more, std::string& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& root = roots_[drive - 'A'];
    // On failure `out` is left untouched, since it is cleared only after this test.
    if (!root) return false;
    out.clear();
    out.reserve(root->text.size() + more);
    // The text is copied under the lock, so no caller keeps a reference into a root that Set or
    // Reset may replace.
    out.append(root->text);
    return true;
  }

  // The drive whose root holds `parts` with the most components (the first letter on a tie), and how many
  // leading components that root covers.
  std::optional<std::pair<char, size_t>> LongestRoot(const std::vector<std::string>& parts) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<std::pair<char, size_t>> best;
    for (size_t i = 0; i < roots_.size(); ++i) {
      const auto& root = roots_[i];
      if (!root || root->parts.size() > parts.size()) continue;
      // Needing strictly more components keeps the first letter on a tie: with D: and E: both at
      // "/data", D: wins.
      if (best && root->parts.size() <= best->second) continue;
      bool under = true;
      // Whole components are compared, so a root "/home/me" does not cover "/home/mean". The root
      // "/" has no components and covers every path with 0.
      for (size_t k = 0; k < root->parts.size() && under; ++k) under = root->parts[k] == parts[k];
      if (under) best = std::make_pair(static_cast<char>('A' + i), root->parts.size());
    }
    return best;
  }

 private:
  mutable std::mutex mutex_;
  std::array<std::optional<NativeRoot>, 26> roots_;
};

DriveMap& TheDriveMap() {
  static DriveMap map;
  return map;
}

// Components of an absolute native path, with "." and ".." resolved as a walk from "/" would.
std::vector<std::string> NativeParts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last component, which no slash follows, is
  // handed over too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      WalkComponent(parts, path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string NativeText(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string text;
  for (const auto& part : parts) {
    text += '/';
    text += part;
  }
  return text;
}

Status NativeCurrentDirectory(std::string& out) {
  std::string buffer(4096, '\0');
  for (;;) {
    if (sys::CurrentDir(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      out = std::move(buffer);
      return Status::Ok();
    }
    // ERANGE means the buffer was too small. It doubles from 4096 bytes, and the last try is made
    // with 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20))
      return ErrnoFailure(errno, "the current directory", "cannot be read");
    buffer.resize(buffer.size() * 2);
  }
}

Status NotMapped(std::string_view windowsPath, char drive) {
  return Failure(EINVAL, windowsPath, std::string("drive ") + drive + ": is not mapped to a folder");
}

}  // namespace

Status MapDrive(char letter, const std::string& root) {
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
    return Failure(EINVAL, std::string{letter}, "is not a drive letter (A to Z)");
  }
  if (root.empty() || root[0] != '/')
    return Failure(EINVAL, root, "a drive must be mapped to an absolute folder");
  if (root.find('\0') != std::string::npos)
    return Failure(EINVAL, root, "the folder name holds a NUL character");
  NativeRoot mapped;
  mapped.parts = NativeParts(root);
  mapped.text = NativeText(mapped.parts);
  // Folds 'c' to 'C'; the check above has ruled out everything but letters.
  const char drive = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
  TheDriveMap().Set(drive, std::move(mapped));
  return Status::Ok();
}

void ResetDriveMap() {
  TheDriveMap().Reset();
}

Status ToNative(std::string_view windowsPath, std::string& native) {
  if (ResolvesToItself(windowsPath)) {
    // One pass and at most one allocation: the path is copied after the root, its separators turned.
    if (!TheDriveMap().AssignRoot(windowsPath[0], windowsPath.size(), native)) {
      return NotMapped(windowsPath, windowsPath[0]);
    }
    // The first three characters are the drive, colon and separator: with C: at "/home/me",
    // "C:\a\b" becomes "/home/me/a/b", and "C:\" is the root alone.
    if (windowsPath.size() > 3) {
      if (native.back() != '/') native += '/';
      // Separators are turned from here on, because a backslash in the root's own text belongs to
      // a folder name.
      const size_t from = native.size();
      native.append(windowsPath.substr(3));
      std::replace(native.begin() + static_cast<std::ptrdiff_t>(from), native.end(), '\\', '/');
    }
    return Status::Ok();
  }
  WindowsPath resolved;
  Status status = ResolveWindowsPath(windowsPath, resolved);
  if (!status.ok()) return status;
  std::string text;
  if (!TheDriveMap().AssignRoot(resolved.drive, windowsPath.size(), text)) {
    return NotMapped(windowsPath, resolved.drive);
  }
  for (const auto& part : resolved.parts) {
    // Only the root "/" already ends in a slash; adding another would give "//a".
    if (text.back() != '/') text += '/';
    text += part;
  }
  native = std::move(text);
  return Status::Ok();
}

Status FromNative(std::string_view nativePath, std::string& windowsPath) {
  if (nativePath.empty()) return Failure(EINVAL, "\"\"", "an empty path names no file");
  if (nativePath.find('\0') != std::string_view::npos) {
    return Failure(EINVAL, nativePath, "the path holds a NUL character");
  }
  std::string absolute;
  if (nativePath[0] != '/') {
    Status status = NativeCurrentDirectory(absolute);
    if (!status.ok()) return status;
    absolute += '/';
  }
  absolute += nativePath;

  const std::vector<std::string> parts = NativeParts(absolute);
  const auto root = TheDriveMap().LongestRoot(parts);
  if (!root) return Failure(EINVAL, nativePath, "is not inside the folder of any mapped drive");
  WindowsPath result;
  result.drive = root->first;
  // Components covered by the root are skipped, as the drive letter stands for them:
  // "/home/me/docs" under C: at "/home/me" gives C: and "docs". Their names are therefore not
  // checked below.
  for (size_t i = root->second; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // A backslash is legal in a native name but would read as a separator in the Windows path,
    // naming another file.
    if (part.find('\\') != std::string::npos) {
      return Failure(
          EINVAL, nativePath,
          "the name \"" + Printable(part) + "\" holds a backslash and cannot be part of a Windows path");
    }
    if (!IsValidUtf8(part)) {
      return Failure(EINVAL, nativePath, "the name \"" + Printable(part) + "\" is not valid UTF-8");
    }
    result.parts.push_back(part);
  }
  windowsPath = result.Text();
  return Status::Ok();
}

Status CurrentDirectory(std::string& windowsPath) {
  std::string native;
  Status status = NativeCurrentDirectory(native);
  if (!status.ok()) return status;
  return FromNative(native, windowsPath);
}

}  // namespace velos
