#include <cstdint>

#include "VELOSTemporaries.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Handle.h"
#include "VELOSWin32Text.h"

// After <windows.h>, which it needs.
#include <bcrypt.h>

namespace velos {
namespace {

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                                       BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return bits;
  }
  // No random source at hand: the counter still makes a name that CREATE_NEW will check.
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) * 1000000007u;
}

bool ProcessIsGone(unsigned long pid) {
  UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;           // it has ended
}

}  // namespace

std::string NewTempName() {
  return TempNameOf(::GetCurrentProcessId(), RandomBits());
}

int RemoveStaleTemporaries(std::string_view windowsDir) {
  std::string native;
  std::wstring folder;
  if (!ToNative(windowsDir, native).ok() || !WidePath(native, folder)) return 0;
  if (folder.back() == L'\\') folder.pop_back();
  std::wstring pattern;
  ToWide(TempPrefix(), pattern);
  WIN32_FIND_DATAW found{};
  HANDLE first = INVALID_HANDLE_VALUE;
  const SysError listed = win::FindFirst(folder + L"\\" + pattern + L"*", 0, found, first);
  UniqueFind find(first);
  if (listed.failed()) return 0;
  int removed = 0;
  do {
    const unsigned long creator = CreatorOf(ToUtf8(found.cFileName));
    if (creator == 0 || !ProcessIsGone(creator)) continue;
    // Plain files only: never a folder, and never a link (which a removal would not follow, but which is
    // not ours either).
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (IsDryRun()) {
      ++removed;
      continue;
    }
    const std::wstring path = folder + L"\\" + found.cFileName;
    win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);  // a read-only file is removed too
    if (!win::Delete(path).failed()) ++removed;
  } while (!win::FindNext(find.get(), found).failed());
  return removed;
}

}  // namespace velos
