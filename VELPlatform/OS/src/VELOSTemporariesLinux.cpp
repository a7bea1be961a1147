#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "VELOS.h"
#include "VELOSSyscalls.h"
#include "VELOSTemporaries.h"
#include "VELOSTemporaryLockLinux.h"
#include "VELOSUniqueFd.h"

namespace velos {
namespace {

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  // No entropy at hand: the clock still makes a name that O_EXCL will check.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000007u + static_cast<std::uint64_t>(now.tv_nsec);
}

// A process that ended but was not reaped yet (a zombie: a killed run's worker whose parent is gone waits
// for init) holds no file and writes nothing: it is gone too.
bool ProcessIsGone(pid_t pid) {
  if (::kill(pid, 0) == -1) return errno == ESRCH;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  UniqueFd fd(sys::OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC));
  char text[512];
  const ssize_t n = fd.valid() ? sys::Read(fd.get(), text, sizeof text - 1) : -1;
  if (n <= 0) return false;
  // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last ')'.
  const std::string_view stat(text, static_cast<std::size_t>(n));
  const std::size_t close = stat.rfind(')');
  return close != std::string_view::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Removes the temporary file `name` of dirFd when no run holds it: its lock is taken first (a read lock, as
// the file may be read-only; it conflicts with the write lock of the run that owns it), and the name must
// still be the file locked. Where the system has no such locks, the process id in the name decides. A file
// that cannot be opened is left alone. In a dry run, answers whether it would go and leaves it.
bool RemoveIfStale(int dirFd, const char* name, unsigned long creator) {
  const UniqueFd fd(sys::OpenAt(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || sys::StatFd(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int locked = IsLockedByAnother(fd.get());
  if (locked < 0 && !ProcessIsGone(static_cast<pid_t>(creator))) return false;
  if (locked > 0) return false;
  if (locked == 0 && LockWholeFile(fd.get(), F_RDLCK) != 0) return false;
  struct stat named {};
  if (sys::StatAt(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
      named.st_ino != st.st_ino) {
    return false;
  }
  return IsDryRun() || sys::UnlinkAt(dirFd, name) == 0;
}

}  // namespace

std::string NewTempName() {
  return TempNameOf(static_cast<unsigned long>(::getpid()), RandomBits());
}

int RemoveStaleTemporaries(std::string_view windowsDir) {
  std::string native;
  if (!ToNative(windowsDir, native).ok()) return 0;
  int dirFd = -1;
  UniqueDir dir(sys::OpenDirFd(native.c_str(), dirFd));
  if (dir.get() == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = sys::ReadDir(dir.get())) {
    const unsigned long creator = CreatorOf(entry->d_name);
    if (creator != 0 && RemoveIfStale(dirFd, entry->d_name, creator)) ++removed;
  }
  return removed;
}

}  // namespace velos
