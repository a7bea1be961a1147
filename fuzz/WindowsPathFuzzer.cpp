// Windows/native path translation on any text: a canonical form is canonical (a drive, a colon, a
// backslash, no empty, "." or ".." part, no NUL) and stays the same when canonicalised again; a native path
// made from a Windows path holds no NUL and translates back to the same native path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "VELOS.h"

namespace {

bool IsCanonical(const std::string& iPath) {
  if (iPath.size() < 3 || iPath[0] < 'A' || iPath[0] > 'Z' || iPath[1] != ':' || iPath[2] != '\\')
    return false;
  if (iPath.find('\0') != std::string::npos || iPath.find('/') != std::string::npos) return false;
  if (iPath.size() == 3) return true;
  if (iPath.back() == '\\') return false;
  std::size_t start = 3;
  while (start <= iPath.size()) {
    std::size_t end = iPath.find('\\', start);
    if (end == std::string::npos) end = iPath.size();
    const std::string_view part(iPath.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Two mapped drives, one inside the other, so that the longest root must win when translating back. On
// Windows the drives are the system's own and MapDrive refuses to map any.
void SetUpDrivesOnce() {
#if !defined(_WIN32)
  static const bool done = [] {
    fuzzcheck::Check(velos::MapDrive('C', "/vault/c").ok(), "drive C: is mapped");
    fuzzcheck::Check(velos::MapDrive('E', "/vault/c/deeper").ok(), "drive E: is mapped");
    return true;
  }();
  (void)done;
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  SetUpDrivesOnce();
  const std::string_view text(reinterpret_cast<const char*>(iData), iSize);

  std::string canonical;
  if (velos::CanonicalWindowsPath(text, canonical).ok()) {
    fuzzcheck::Check(IsCanonical(canonical), "the canonical form is canonical");
    std::string again;
    fuzzcheck::Check(velos::CanonicalWindowsPath(canonical, again).ok() && again == canonical,
                     "canonicalising twice changes nothing");
  }

  std::string native;
  if (velos::ToNative(text, native).ok()) {
#if defined(_WIN32)
    fuzzcheck::Check(IsCanonical(native), "a native path is absolute");  // the Windows form itself
#else
    fuzzcheck::Check(!native.empty() && native[0] == '/', "a native path is absolute");
#endif
    fuzzcheck::Check(native.find('\0') == std::string::npos, "a native path holds no NUL");
    std::string windows, back;
    fuzzcheck::Check(velos::FromNative(native, windows).ok(), "a translated path translates back");
    fuzzcheck::Check(IsCanonical(windows), "the path translated back is canonical");
    fuzzcheck::Check(velos::ToNative(windows, back).ok() && back == native, "the native path round-trips");
  }

  std::string windows;
  if (velos::FromNative(text, windows).ok()) {
    fuzzcheck::Check(IsCanonical(windows), "a native path gives a canonical Windows path");
    std::string nativeBack, windowsBack;
    fuzzcheck::Check(velos::ToNative(windows, nativeBack).ok(), "its Windows form translates to native");
    fuzzcheck::Check(velos::FromNative(nativeBack, windowsBack).ok() && windowsBack == windows,
                     "the Windows form round-trips");
  }
  return 0;
}
