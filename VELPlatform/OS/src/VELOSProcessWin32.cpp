// The process's surroundings: its environment, its executable, and the DLLs it loads.
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "VELOSStatusText.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Error.h"
#include "VELOSWin32Text.h"

namespace velos {

bool GetEnvironmentVariable(const std::string& name, std::string& value) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos) return false;
  std::wstring wideName;
  if (!ToWide(name, wideName)) return false;
  std::wstring buffer(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value.clear();  // set, and empty
      return true;
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      value = ToUtf8(buffer);
      return true;
    }
    buffer.resize(length);  // the size it needs, terminator included
  }
}

bool IsTerminal(int stream) {
  if (stream != 1 && stream != 2) return false;
  if (::_isatty(stream) == 0) return false;
  // The C runtime calls any character device a terminal (NUL too); a console answers GetConsoleMode.
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
}

void FailWritesPastTheFileSizeLimit() {}

Status ExecutablePath(std::string& nativePath) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    SysError error;
    const DWORD length = win::ProgramPath(buffer, error);
    if (length == 0) return SystemFailure(error, "the running program", "cannot get its path");
    if (length < buffer.size()) {
      buffer.resize(length);
      nativePath = ToUtf8(buffer);
      return Status::Ok();
    }
    if (buffer.size() > 32768) return Failure(ENAMETOOLONG, "the running program", "its path is too long");
    buffer.resize(buffer.size() * 2);
  }
}

Status LoadLibrary(const std::string& nativePath, void*& handle) {
  handle = nullptr;
  if (nativePath.empty()) return Failure(EINVAL, "\"\"", "an empty path names no library");
  if (nativePath.find('\0') != std::string::npos)
    return Failure(EINVAL, nativePath, "the path holds a NUL character");
  std::wstring path;
  if (!ToWide(nativePath, path)) return Failure(EINVAL, nativePath, "the path is not valid UTF-8");
  // A bare name would make the loader search its path; the caller means the file it named. The full path
  // also lets the DLL's own dependencies be found beside it.
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return SystemFailure(LastError(), nativePath, "cannot load the library");
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  if (::GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES)
    return SystemFailure(LastError(), nativePath, "cannot load the library");
  // Kept for the life of the process: a library registers itself on load and is never unloaded. No error
  // box may stop an unattended run.
  const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE loaded = ::LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const SysError error = loaded == nullptr ? LastError() : SysError{};
  ::SetErrorMode(previousMode);
  if (loaded == nullptr) {
    SysError notLoadable = error;
    if (notLoadable.code == EIO || notLoadable.code == EINVAL) notLoadable.code = ENOEXEC;
    return SystemFailure(notLoadable, nativePath, "cannot load the library");
  }
  handle = loaded;
  return Status::Ok();
}

void* FindSymbol(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  const FARPROC found = ::GetProcAddress(static_cast<HMODULE>(handle), name);
  void* symbol = nullptr;
  static_assert(sizeof symbol == sizeof found);
  std::memcpy(&symbol, &found, sizeof symbol);
  return symbol;
}

}  // namespace velos
