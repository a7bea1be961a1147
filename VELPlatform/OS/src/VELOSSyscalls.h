// The system calls that the test seam can fail. Each asks the seam first and, when told to fail, sets errno
// and returns -1 as the real call would; otherwise it makes the real call. EINTR is retried where a call
// can be interrupted.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

// Reflink of a whole file (ioctl FICLONE); the seam counts it with copy_file_range as an in-kernel copy.
inline int CloneFile(int dstFd, int srcFd) {
  if (Injected(Op::CopyRange)) return -1;
  return ::ioctl(dstFd, FICLONE, srcFd);
}

inline ssize_t CopyRange(int srcFd, off_t* srcOffset, int dstFd, off_t* dstOffset, size_t size) {
  if (Injected(Op::CopyRange)) return -1;
  ssize_t n;
  do n = ::copy_file_range(srcFd, srcOffset, dstFd, dstOffset, size, 0);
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

// Rename that refuses (EEXIST) to replace an existing name.
inline int RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (Injected(Op::Rename)) return -1;
  return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

// Swaps two names in one step (both must exist); counted by the seam as a rename.
inline int RenameAtExchange(int fromDir, const char* from, int toDir, const char* to) {
  if (Injected(Op::Rename)) return -1;
  return ::renameat2(fromDir, from, toDir, to, RENAME_EXCHANGE);
}

inline int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  if (Injected(Op::Link)) return -1;
  return ::linkat(fromDir, from, toDir, to, 0);
}

// An unnamed regular file in the directory `dir`, for writing; it gets a name only through LinkFd.
// The seam counts it as an open too.
inline int OpenUnnamed(const char* dir, mode_t mode) {
  if (Injected(Op::TempFile) || Injected(Op::Open)) return -1;
  int fd;
  do fd = ::open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}
// Gives the open file `fd` the name `path` (refused with EEXIST when the name is taken): by the descriptor
// itself, which recent kernels allow the file's opener and older ones only a process that may search any
// directory, else through /proc's name for the descriptor, which needs no privilege but costs a walk
// through /proc (about 15 µs a file here; the refusal costs next to nothing).
inline int LinkFd(int fd, const char* path) {
  if (Injected(Op::Link)) return -1;
  if (!Injected(Op::LinkByDescriptor) && ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM && errno != EACCES) return -1;
  char procName[40];
  std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, procName, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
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

// Effective-id access check; the seam answers "denied" with its error.
inline bool MayAccess(const char* path, int mode) {
  if (Injected(mode == R_OK ? Op::AccessRead : Op::AccessWrite)) return false;
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

}  // namespace velos::sys
