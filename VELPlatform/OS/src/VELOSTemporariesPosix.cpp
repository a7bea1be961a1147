#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "VELOS.h"
#include "VELOSTemporaries.h"
#include "VELOSUniqueFd.h"

namespace velos {
namespace {

constexpr std::string_view kPrefix = ".plmbatch-tmp-";

std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  // No entropy at hand: the clock still makes a name that O_EXCL will check.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000007u + static_cast<std::uint64_t>(now.tv_nsec);
}

// The id of the process that made `name`, or 0 when `name` is not one of our temporary files.
pid_t CreatorOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-') return 0;
  if (pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) {
  return ::kill(pid, 0) == -1 && errno == ESRCH;
}

}  // namespace

const char* TempPrefix() {
  return kPrefix.data();
}

std::string NewTempName() {
  char random[17];
  const std::uint64_t bits = RandomBits();
  for (int i = 0; i < 16; ++i) random[i] = "0123456789abcdef"[(bits >> (4 * i)) & 0xF];
  random[16] = '\0';
  std::string name(kPrefix);
  name += std::to_string(::getpid());
  name += '-';
  name += random;
  return name;
}

int RemoveStaleTemporaries(std::string_view windowsDir) {
  std::string native;
  if (!ToNative(windowsDir, native).ok()) return 0;
  const int dirFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  UniqueDir dir(::fdopendir(dirFd));
  if (dir.get() == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const pid_t creator = CreatorOf(entry->d_name);
    if (creator == 0 || !ProcessIsGone(creator)) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // In a dry run, count what would go but leave it.
    if (IsDryRun() || ::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace velos
