#include "HostPaths.h"

#include <cctype>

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

std::string JoinNative(const std::string& iFolder, const std::string& iRelative) {
  if (iFolder.empty() || iFolder == ".") return iRelative;
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  return iFolder.back() == separator ? iFolder + iRelative : iFolder + separator + iRelative;
}

}  // namespace

bool IsWindowsForm(const std::string& iPath) {
  return iPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(iPath[0])) && iPath[1] == ':' &&
         (iPath[2] == '\\' || iPath[2] == '/');
}

bool ToProviderPath(const std::string& iWritten, const std::string& iBatchFolder, std::string& oWindows,
                    std::string& oError) {
  velos::Status status;
  if (IsWindowsForm(iWritten)) {
    status = velos::CanonicalWindowsPath(iWritten, oWindows);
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

std::string ForDisplay(const std::string& iWindows) {
  std::string native;
  return velos::ToNative(iWindows, native).ok() ? native : iWindows;
}

}  // namespace plmbatch
