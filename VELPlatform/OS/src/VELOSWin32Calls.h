// The Win32 calls that the test seam can fail. Each asks the seam first and, when told to fail, answers the
// injected code without calling the system; otherwise it makes the real call and answers its failure.
#pragma once

#include <string>

#include "VELOSTestSeam.h"
#include "VELOSWin32Error.h"
#include "VELOSWin32Handle.h"

namespace velos::win {

using testing::Op;

inline bool Injected(Op op, SysError& error) {
  if (const int code = seam::Inject(op)) {
    error = InjectedError(code);
    return true;
  }
  return false;
}

// Every handle shares reading, writing and deleting with other openers unless `share` says otherwise, so
// that looking at a file never stops another program from using it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline SysError OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                         UniqueHandle& out) {
  SysError error;
  if (Injected(Op::Open, error)) return error;
  out = UniqueHandle(::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr));
  return out.valid() ? SysError{} : LastError();
}

inline SysError ReadSome(HANDLE file, void* buffer, DWORD size, DWORD& read) {
  SysError error;
  read = 0;
  if (Injected(Op::Read, error)) return error;
  return ::ReadFile(file, buffer, size, &read, nullptr) ? SysError{} : LastError();
}

inline SysError WriteSome(HANDLE file, const void* data, DWORD size, DWORD& written) {
  SysError error;
  written = 0;
  if (Injected(Op::Write, error)) return error;
  return ::WriteFile(file, data, size, &written, nullptr) ? SysError{} : LastError();
}

inline SysError Flush(HANDLE file) {
  SysError error;
  if (Injected(Op::Sync, error)) return error;
  return ::FlushFileBuffers(file) ? SysError{} : LastError();
}

// MoveFileExW: MOVEFILE_REPLACE_EXISTING in `flags` replaces the target, its absence refuses an existing one.
inline SysError Move(const std::wstring& from, const std::wstring& to, DWORD flags) {
  SysError error;
  if (Injected(Op::Rename, error)) return error;
  return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? SysError{} : LastError();
}

inline SysError MakeDir(const std::wstring& path) {
  SysError error;
  if (Injected(Op::MakeDir, error)) return error;
  return ::CreateDirectoryW(path.c_str(), nullptr) ? SysError{} : LastError();
}

inline SysError StatHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  SysError error;
  if (Injected(Op::Stat, error)) return error;
  return ::GetFileInformationByHandle(file, &info) ? SysError{} : LastError();
}

// What is at `path`, links followed (with `followLinks` false, a link or junction there is opened itself):
// the one stat-family call of the back-end. The handle asks for the attributes only, which even a file that
// denies reading gives.
inline SysError StatPath(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info, DWORD& fileType,
                         bool followLinks = true) {
  SysError error;
  if (Injected(Op::Stat, error)) return error;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  UniqueHandle file(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file.valid()) return LastError();
  if (!::GetFileInformationByHandle(file.get(), &info)) return LastError();
  fileType = ::GetFileType(file.get());
  return {};
}

// The final path of what `path` names, links, junctions and drive aliases followed ("\\?\C:\..." form).
inline SysError FinalPath(const std::wstring& path, std::wstring& finalPath) {
  SysError error;
  if (Injected(Op::Stat, error)) return error;
  UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return LastError();
  finalPath.resize(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file.get(), finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return LastError();
    if (length < finalPath.size()) {
      finalPath.resize(length);
      return {};
    }
    finalPath.resize(length + 1);
  }
}

// Whether the calling process may read (or write) the entry: an open that asks for exactly that right. A
// directory is asked for listing (or adding a file), which are the same rights.
inline bool MayAccess(const std::wstring& path, bool write) {
  SysError error;
  if (Injected(write ? Op::AccessWrite : Op::AccessRead, error)) return false;
  UniqueHandle file(::CreateFileW(path.c_str(), write ? FILE_WRITE_DATA : FILE_READ_DATA, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid();
}

inline SysError Delete(const std::wstring& path) {
  SysError error;
  if (Injected(Op::Unlink, error)) return error;
  return ::DeleteFileW(path.c_str()) ? SysError{} : LastError();
}

inline SysError RemoveDir(const std::wstring& path) {
  SysError error;
  if (Injected(Op::Unlink, error)) return error;
  return ::RemoveDirectoryW(path.c_str()) ? SysError{} : LastError();
}

inline SysError SetAttributes(const std::wstring& path, DWORD attributes) {
  SysError error;
  if (Injected(Op::SetMode, error)) return error;
  return ::SetFileAttributesW(path.c_str(), attributes) ? SysError{} : LastError();
}

// The times and attributes of the open file (FileBasicInfo).
inline SysError SetBasicInfo(HANDLE file, FILE_BASIC_INFO& basic) {
  SysError error;
  if (Injected(Op::SetTimes, error)) return error;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) ? SysError{} : LastError();
}

// The first entry of a listing of `pattern` (a folder and a name pattern), and the listing's handle, for a
// UniqueFind (INVALID_HANDLE_VALUE on a failure).
inline SysError FindFirst(const std::wstring& pattern, DWORD flags, WIN32_FIND_DATAW& found, HANDLE& find) {
  SysError error;
  find = INVALID_HANDLE_VALUE;
  if (Injected(Op::ListDir, error)) return error;
  find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, flags);
  return find != INVALID_HANDLE_VALUE ? SysError{} : LastError();
}

// The next entry of a listing; ERROR_NO_MORE_FILES at its end.
inline SysError FindNext(HANDLE find, WIN32_FIND_DATAW& found) {
  SysError error;
  if (Injected(Op::ReadDir, error)) return error;
  return ::FindNextFileW(find, &found) ? SysError{} : LastError();
}

// The current directory into `buffer`: its length, or the size it needs when the buffer is too small; 0 on a
// failure.
inline DWORD CurrentDirectory(std::wstring& buffer, SysError& error) {
  if (Injected(Op::CurrentDir, error)) return 0;
  const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0) error = LastError();
  return length;
}

// The path of the running program into `buffer`: its length (the buffer's size when it is cut); 0 on a
// failure.
inline DWORD ProgramPath(std::wstring& buffer, SysError& error) {
  if (Injected(Op::ProgramPath, error)) return 0;
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0) error = LastError();
  return length;
}

}  // namespace velos::win
