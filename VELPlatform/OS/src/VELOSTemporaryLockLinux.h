// The lock by which a run owns a temporary file while the file exists: an open-file-description lock
// (F_OFD_SETLK) on the whole file, held by the creating run's open file and released by the system when that
// run ends, however it ends. Unlike a process id it means the same in every PID namespace and on every
// machine that shares the folder.
#pragma once

#include "VELOSSyscallsLinux.h"

namespace velos {

// Takes, without waiting, a lock of `type` (F_WRLCK: a run owning its temporary file; F_RDLCK: a removal
// of stale temporaries, or a run keeping the file it replaces while it bears a temporary name) on the file
// open as `fd`. 0, or -1 with errno: EAGAIN (or EACCES) when another holds a conflicting lock, EINVAL where
// the system has no such locks.
inline int LockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return sys::OfdLock(fd, F_OFD_SETLK, &lock);
}

// Whether another open file holds a lock of any kind on the file open as `fd`: 1 yes, 0 no, -1 with errno
// where the system cannot tell.
inline int IsLockedByAnother(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (sys::OfdLock(fd, F_OFD_GETLK, &probe) != 0) return -1;
  return probe.l_type == F_UNLCK ? 0 : 1;
}

}  // namespace velos
