/*
 * Names new temporary files by process id and random bits, and clears a folder of those whose
 * creator has ended. RemoveStaleTemporaries gets the id from each entry's name through CreatorOf
 * and keeps the file while any process has that id, even a later, unrelated one.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "VELOS.h"
#include "VELOSTemporaries.h"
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

bool ProcessIsGone(pid_t pid) {
  // Signal 0 only checks and sends nothing. EPERM means the process exists but may not be
  // signalled, so ESRCH alone counts as gone.
  return ::kill(pid, 0) == -1 && errno == ESRCH;
}

}  // namespace

std::string NewTempName() {
  return TempNameOf(static_cast<unsigned long>(::getpid()), RandomBits());
}

int RemoveStaleTemporaries(std::string_view windowsDir) {
  std::string native;
  if (!ToNative(windowsDir, native).ok()) return 0;
  const int dirFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  // On success the stream owns dirFd, which stays usable for the *at calls below; only on failure
  // must it be closed by hand.
  UniqueDir dir(::fdopendir(dirFd));
  if (dir.get() == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const unsigned long creator = CreatorOf(entry->d_name);
    if (creator == 0 || !ProcessIsGone(static_cast<pid_t>(creator))) continue;
    struct stat st {};
    // A link is judged as itself, not by its target, so it is skipped.
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // In a dry run, count what would go but leave it.
    if (IsDryRun() || ::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace velos
