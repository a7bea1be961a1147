/*
 * Translates between the paths people write and the canonical Windows form, mostly by text rules
 * followed by the velos layer. ToProviderPath and ToNativeFolder first settle whether a path is
 * absolute, put a relative one under the batch file's folder with JoinNative, and let velos
 * convert it. Their oError holds the bare reason; SetUpHost and SetUpContext put the file and line
 * before it.
 */
#include "HostPaths.h"

#include <cctype>
#include <cerrno>

#include "HostText.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

bool IsNativeAbsolute(const std::string& iPath) {
#if defined(_WIN32)
  return IsWindowsForm(iPath) || (iPath.size() > 1 && (iPath[0] == '\\' || iPath[0] == '/'));
#else
  return !iPath.empty() && iPath[0] == '/';
#endif
}

}  // namespace

std::string JoinNative(const std::string& iFolder, const std::string& iRelative) {
  if (iFolder.empty() || iFolder == ".") return iRelative;
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  return iFolder.back() == separator ? iFolder + iRelative : iFolder + separator + iRelative;
}

bool IsWindowsForm(const std::string& iPath) {
  // "C:x" does not count: what follows the colon must be a separator or nothing. The cast is
  // needed because isalpha is undefined for negative char values, which bytes beyond ASCII can be.
  return iPath.size() >= 2 && std::isalpha(static_cast<unsigned char>(iPath[0])) && iPath[1] == ':' &&
         (iPath.size() == 2 || iPath[2] == '\\' || iPath[2] == '/');
}

std::string FolderOfNative(const std::string& iNativePath) {
#if defined(_WIN32)
  const std::size_t slash = iNativePath.find_last_of("\\/");
  if (slash == std::string::npos)
    return iNativePath.size() >= 2 && iNativePath[1] == ':' ? iNativePath.substr(0, 2) : ".";
  // A separator right after the drive, or the first one, is the root and stays.
  const bool root = slash == 0 || (slash == 2 && iNativePath[1] == ':');
  return iNativePath.substr(0, root ? slash + 1 : slash);
#else
  // "a/b" gives "a", "b" gives "." and "/b" gives "/", since cutting at the first separator would
  // leave an empty text.
  const std::size_t slash = iNativePath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : iNativePath.substr(0, slash);
#endif
}

// The codes are compared with errno values; any code not listed keeps the message of the status.
std::string ReasonOf(const velos::Status& iStatus, const std::string& iMissing) {
  switch (iStatus.code) {
    case ENOENT:
      return iMissing;
    case EACCES:
    case EPERM:
      return HostText("Why.PermissionDenied");
    case ENOTDIR:
      return HostText("Why.NotAFolder");
    default:
      return iStatus.message;
  }
}

bool ToProviderPath(const std::string& iWritten, const std::string& iBatchFolder, std::string& oWindows,
                    std::string& oError) {
  velos::Status status;
  // A drive letter is recognised on every platform, so this test comes before the native one,
  // which elsewhere than on Windows would take "C:\x" for a relative name.
  if (IsWindowsForm(iWritten)) {
    // "C:" alone is the drive's root, never the current folder of the drive.
    status = velos::CanonicalWindowsPath(iWritten.size() == 2 ? iWritten + "\\" : iWritten, oWindows);
  } else {
    const std::string native = IsNativeAbsolute(iWritten) ? iWritten : JoinNative(iBatchFolder, iWritten);
    status = velos::FromNative(native, oWindows);
  }
  if (!status.ok()) {
    oError = status.message;
    return false;
  }
  return true;
}

bool ToNativeFolder(const std::string& iWritten, const std::string& iBatchFolder, std::string& oNative,
                    std::string& oError) {
  // Here a drive letter makes a path absolute on Windows only; on other systems "D:\x" is joined
  // to the batch folder like any relative name.
  const std::string native = IsNativeAbsolute(iWritten) ? iWritten : JoinNative(iBatchFolder, iWritten);
  // Round trip through the Windows form to make the folder absolute and lexically clean.
  std::string windows;
  velos::Status status = velos::FromNative(native, windows);
  if (status.ok()) status = velos::ToNative(windows, oNative);
  if (!status.ok()) {
    oError = status.message;
    return false;
  }
  return true;
}

// Never fails: a path that cannot be translated is shown as it came.
std::string ForDisplay(const std::string& iWindows) {
  std::string native;
  return velos::ToNative(iWindows, native).ok() ? native : iWindows;
}

}  // namespace plmbatch
