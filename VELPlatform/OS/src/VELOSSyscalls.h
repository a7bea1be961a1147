// The POSIX system calls of the back-end, each through the test seam: each asks the seam first and, when told
// to fail, sets errno and returns -1 (or null) as the real call would; otherwise it makes the real call.
// EINTR is retried where a call can be interrupted. The Linux-only calls are in VELOSSyscallsLinux.h.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "VELOSTestSeam.h"

namespace velos::sys {

using testing::Op;

inline bool Injected(Op op) {
  if (const int error = seam::Inject(op)) {
    errno = error;
    return true;
  }
  return false;
}

inline int OpenAt(int dirFd, const char* name, int flags, mode_t mode = 0) {
  if (Injected(Op::Open)) return -1;
  int fd;
  do fd = ::openat(dirFd, name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

inline ssize_t Read(int fd, void* buffer, size_t size) {
  if (Injected(Op::Read)) return -1;
  ssize_t n;
  do n = ::read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

inline ssize_t Write(int fd, const void* buffer, size_t size) {
  if (Injected(Op::Write)) return -1;
  ssize_t n;
  do n = ::write(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

inline int Sync(int fd) {
  if (Injected(Op::Sync)) return -1;
  return ::fsync(fd);
}

inline int RenameAt(int fromDir, const char* from, int toDir, const char* to) {
  if (Injected(Op::Rename)) return -1;
  return ::renameat(fromDir, from, toDir, to);
}

inline int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  if (Injected(Op::Link)) return -1;
  return ::linkat(fromDir, from, toDir, to, 0);
}

inline int MakeDir(const char* path, mode_t mode) {
  if (Injected(Op::MakeDir)) return -1;
  return ::mkdir(path, mode);
}

inline int StatAt(int dirFd, const char* name, struct stat* st, int flags) {
  if (Injected(Op::Stat)) return -1;
  return ::fstatat(dirFd, name, st, flags);
}

inline int StatFd(int fd, struct stat* st) {
  if (Injected(Op::Stat)) return -1;
  return ::fstat(fd, st);
}

// Effective-id access check of `name` in the folder dirFd; the seam answers "denied" with its error.
// realpath(3) into `resolved` (PATH_MAX bytes): the path with every link followed; false on a failure.
inline bool RealPath(const char* path, char* resolved) {
  if (Injected(Op::Stat)) return false;
  return ::realpath(path, resolved) != nullptr;
}

inline bool MayAccess(int dirFd, const char* name, int mode) {
  if (Injected(mode == R_OK ? Op::AccessRead : Op::AccessWrite)) return false;
  return ::faccessat(dirFd, name, mode, AT_EACCESS) == 0;
}

// A handle of the folder at `path` for *at calls in it; where the system can (O_PATH), no right to its
// content is asked for.
inline int OpenFolder(const char* path) {
  if (Injected(Op::Folder)) return -1;
#if defined(O_PATH)
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  int fd;
  do fd = ::open(path, kFlags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

inline int UnlinkAt(int dirFd, const char* name) {
  if (Injected(Op::Unlink)) return -1;
  return ::unlinkat(dirFd, name, 0);
}

inline int RemoveDir(const char* path) {
  if (Injected(Op::Unlink)) return -1;
  return ::rmdir(path);
}

inline int Unlink(const char* path) {
  return UnlinkAt(AT_FDCWD, path);
}

inline int SetMode(int fd, mode_t mode) {
  if (Injected(Op::SetMode)) return -1;
  return ::fchmod(fd, mode);
}

inline int SetTimes(int fd, const timespec times[2]) {
  if (Injected(Op::SetTimes)) return -1;
  return ::futimens(fd, times);
}

inline off_t Seek(int fd, off_t offset, int whence) {
  if (Injected(Op::Seek)) return -1;
  return ::lseek(fd, offset, whence);
}

inline int Truncate(int fd, off_t size) {
  if (Injected(Op::Truncate)) return -1;
  int result;
  do result = ::ftruncate(fd, size);
  while (result != 0 && errno == EINTR);
  return result;
}

inline int Close(int fd) {
  if (Injected(Op::Close)) {
    const int error = errno;
    ::close(fd);  // the descriptor goes either way, as after a failed close
    errno = error;
    return -1;
  }
  return ::close(fd);
}

// A directory stream of the folder at `path`.
inline DIR* OpenDir(const char* path) {
  if (Injected(Op::ListDir)) return nullptr;
  return ::opendir(path);
}

// A directory stream of the folder at `path`, whose descriptor stays usable for *at calls in it: the
// folder is opened, then listed.
inline DIR* OpenDirFd(const char* path, int& dirFd) {
  dirFd = -1;
  if (Injected(Op::ListDir)) return nullptr;
  int fd;
  do fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  dirFd = fd;
  return dir;
}

// The next entry, or null at the end (errno 0) or on a failure (errno set).
inline const dirent* ReadDir(DIR* dir) {
  errno = 0;
  if (Injected(Op::ReadDir)) return nullptr;
  return ::readdir(dir);
}

inline char* CurrentDir(char* buffer, size_t size) {
  if (Injected(Op::CurrentDir)) return nullptr;
  return ::getcwd(buffer, size);
}

}  // namespace velos::sys
