/*
 * Translates Win32 error codes to errno-style ones and words them for a Status. LastError()
 * captures both codes right after a failed call, and SystemFailure() later builds the message from
 * that pair. A pair whose system code is 0 came from the test seam and takes the errno route
 * instead.
 */
#include "VELOSWin32Error.h"

#include <cerrno>
#include <string>

#include "VELOSStatusText.h"
#include "VELOSWin32Text.h"

namespace velos {

// Many codes share one errno value, so the original must be kept beside it for an exact message;
// an unlisted code becomes EIO.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_NOT_READY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_DLL:
      return ENOEXEC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

SysError LastError() {
  const DWORD error = ::GetLastError();
  // A failed call may leave no error set. Mapping that to 0 would make failed() answer false, so a
  // general failure stands in.
  if (error == ERROR_SUCCESS) return {EIO, ERROR_GEN_FAILURE};
  return {ErrnoOf(error), error};
}

SysError InjectedError(int error) {
  return {error, 0};
}

Status SystemFailure(const SysError& error, std::string_view subject, std::string_view what) {
  // Injected failures have no Win32 code to look up.
  if (error.system == 0) return ErrnoFailure(error.code, subject, what);
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error.system, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string systemText;
  if (length > 0 && text != nullptr) systemText = ToUtf8(std::wstring_view(text, length));
  // FormatMessageW allocated this buffer, so it is freed here, once its text has been copied into
  // systemText.
  if (text != nullptr) ::LocalFree(text);
  // System messages usually end in a full stop and a line break: "Access is denied.\r\n" becomes
  // "Access is denied".
  while (!systemText.empty() && (systemText.back() == '\n' || systemText.back() == '\r' ||
                                 systemText.back() == ' ' || systemText.back() == '.')) {
    systemText.pop_back();
  }
  if (systemText.empty()) systemText = "system error " + std::to_string(error.system);
  std::string sentence(what);
  sentence += ": ";
  sentence += systemText;
  return Failure(error.code, subject, sentence);
}

}  // namespace velos
