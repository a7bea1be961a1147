// What the Windows tests of the OS layer ask the system directly, to set up a case or to check its outcome
// without going through the code under test: attributes, modification times and file identity.
#pragma once

#include <windows.h>

#undef CopyFile
#undef LoadLibrary
#undef GetEnvironmentVariable

#include <cstdint>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace velostest {

inline std::wstring Wide(const std::string& utf8) {
  const std::u8string text(utf8.begin(), utf8.end());
  return std::filesystem::path(text).wstring();
}

inline DWORD Attributes(const std::string& native) {
  return ::GetFileAttributesW(Wide(native).c_str());
}

inline bool SetReadOnly(const std::string& native, bool readOnly) {
  return ::SetFileAttributesW(Wide(native).c_str(),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

// The identity and the modification time (100 ns since 1601) of a file, through a handle of its own.
struct FileFacts {
  bool found = false;
  std::uint64_t volume = 0, index = 0, writeTime = 0, size = 0;
};

inline FileFacts Facts(const std::string& native) {
  FileFacts facts;
  HANDLE file = ::CreateFileW(Wide(native).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return facts;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info)) {
    facts.found = true;
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    facts.writeTime =
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  }
  ::CloseHandle(file);
  return facts;
}

inline bool SetWriteTime(const std::string& native, std::uint64_t ticks) {
  HANDLE file = ::CreateFileW(Wide(native).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  const bool done = ::SetFileTime(file, nullptr, &time, &time) != 0;
  ::CloseHandle(file);
  return done;
}

// A handle that shares nothing: while it is open, no other handle reads or writes the file.
class ExclusiveOpen {
 public:
  explicit ExclusiveOpen(const std::string& native)
      : file_(::CreateFileW(Wide(native).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ExclusiveOpen(const ExclusiveOpen&) = delete;
  ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
  ~ExclusiveOpen() {
    if (valid()) ::CloseHandle(file_);
  }
  bool valid() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE file_;
};

// 2001-09-09 01:46:40 UTC plus 1234567 ticks, in 100 ns since 1601: a time no test writes by accident.
constexpr std::uint64_t kPast = 116444736000000000ULL + 1000000000ULL * 10000000ULL + 1234567ULL;

}  // namespace velostest
