// The Linux-only system calls of the back-end (reflink, copy_file_range, renameat2, O_TMPFILE, linking by
// descriptor or through /proc, open-file-description locks), each through the test seam as in
// VELOSSyscalls.h.
#pragma once

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cstdio>

#include "VELOSSyscalls.h"

namespace velos::sys {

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

// An unnamed regular file in the directory `dir` of the folder dirFd, for writing; it gets a name only
// through LinkFd. The seam counts it as an open too.
inline int OpenUnnamed(int dirFd, const char* dir, mode_t mode) {
  if (Injected(Op::TempFile) || Injected(Op::Open)) return -1;
  int fd;
  do fd = ::openat(dirFd, dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}
// Gives the open file `fd` the name `name` in the folder dirFd (refused with EEXIST when the name is taken):
// by the descriptor
// itself, which recent kernels allow the file's opener and older ones only a process that may search any
// directory, else through /proc's name for the descriptor, which needs no privilege but costs a walk
// through /proc (about 15 µs a file here; the refusal costs next to nothing).
inline int LinkFd(int fd, int dirFd, const char* name) {
  if (Injected(Op::Link)) return -1;
  if (!Injected(Op::LinkByDescriptor) && ::linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM && errno != EACCES) return -1;
  char procName[40];
  std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, procName, dirFd, name, AT_SYMLINK_FOLLOW);
}

// An open-file-description lock request (F_OFD_SETLK, F_OFD_GETLK) on the file open as `fd`.
inline int OfdLock(int fd, int command, struct flock* lock) {
  if (Injected(Op::Lock)) return -1;
  return ::fcntl(fd, command, lock);
}

// A second descriptor of the open file `fd`, which keeps its lock held once `fd` is closed; counted by the
// seam as a lock.
inline int DuplicateForLock(int fd) {
  if (Injected(Op::Lock)) return -1;
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// The path of the running program, through /proc.
inline ssize_t ProgramPath(char* buffer, size_t size) {
  if (Injected(Op::ProgramPath)) return -1;
  return ::readlink("/proc/self/exe", buffer, size);
}

}  // namespace velos::sys
