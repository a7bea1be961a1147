// The copy that never leaves a half-written target: the content goes to a temporary file in the target's
// directory, which takes the target's name in one step (a link or a rename) once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "VELOSCopyNames.h"
#include "VELOSDryRunPlan.h"
#include "VELOSFolderHandles.h"
#include "VELOSStatusText.h"
#include "VELOSSyscallsLinux.h"
#include "VELOSTemporaries.h"
#include "VELOSTemporaryLockLinux.h"
#include "VELOSUniqueFd.h"
#include "VELOSWindowsPath.h"

namespace velos {
namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
constexpr size_t kRangeChunk = size_t{1} << 30;
constexpr off_t kCloneFrom = off_t{1} << 20;
// A source that allocates at least this much less than its size has holes worth keeping.
constexpr off_t kSparseGap = off_t{1} << 20;
// How many times a source that changes while it is copied is copied in all before the copy fails.
constexpr int kCopyAttempts = 3;

// The errors with which an in-kernel copy says it cannot serve this pair of files.
bool MeansUnsupported(int error) {
  return error == EXDEV || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

Status WriteAll(int fd, const char* data, size_t size, std::string_view target,
                std::string_view what = "cannot write the copy") {
  while (size > 0) {
    const ssize_t n = sys::Write(fd, data, size);
    if (n < 0) return ErrnoFailure(errno, target, what);
    if (n == 0) return Failure(EIO, target, "cannot write the copy: the system wrote nothing");
    data += n;
    size -= static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status CopyByBuffer(int srcFd, int dstFd, std::string_view source, std::string_view target, off_t& written) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) return Failure(ENOMEM, target, "no memory for the copy buffer");
  for (;;) {
    const ssize_t n = sys::Read(srcFd, buffer.get(), kBufferSize);
    if (n < 0) return ErrnoFailure(errno, source, "cannot read the file to copy");
    if (n == 0) return Status::Ok();
    Status status = WriteAll(dstFd, buffer.get(), static_cast<size_t>(n), target);
    if (!status.ok()) return status;
    written += n;
  }
}

// Copies bytes [from, to) of srcFd to the same place in dstFd: in the kernel, or through a buffer where the
// kernel cannot serve this pair. A source that ends early stops the copy; the check after it sees the change.
Status CopySegment(int srcFd, int dstFd, off_t from, off_t to, std::string_view source,
                   std::string_view target) {
  off_t in = from, out = from;
  while (in < to) {
    const ssize_t n = sys::CopyRange(srcFd, &in, dstFd, &out, static_cast<size_t>(to - in));
    if (n > 0) continue;
    if (n == 0) return Status::Ok();
    if (in != from || !MeansUnsupported(errno)) return ErrnoFailure(errno, target, "cannot copy the content");
    break;
  }
  if (in == to) return Status::Ok();
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) return Failure(ENOMEM, target, "no memory for the copy buffer");
  if (sys::Seek(srcFd, in, SEEK_SET) != in || sys::Seek(dstFd, out, SEEK_SET) != out) {
    return ErrnoFailure(errno, target, "cannot copy the content");
  }
  while (in < to) {
    const ssize_t n = sys::Read(srcFd, buffer.get(), std::min(kBufferSize, static_cast<size_t>(to - in)));
    if (n < 0) return ErrnoFailure(errno, source, "cannot read the file to copy");
    if (n == 0) return Status::Ok();
    Status status = WriteAll(dstFd, buffer.get(), static_cast<size_t>(n), target);
    if (!status.ok()) return status;
    in += n;
  }
  return Status::Ok();
}

// Copies only the data of a sparse source, segment by segment (SEEK_DATA, SEEK_HOLE), then gives the copy
// the source's size: the holes stay holes. `handled` is false when the file system cannot tell its holes
// (nothing was written then).
Status CopyData(int srcFd, int dstFd, off_t size, std::string_view source, std::string_view target,
                bool& handled) {
  handled = true;
  for (off_t offset = 0; offset < size;) {
    const off_t data = sys::Seek(srcFd, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole from here on
    if (data < 0 && offset == 0) {
      handled = false;
      return Status::Ok();
    }
    if (data < 0) return ErrnoFailure(errno, source, "cannot read the file to copy");
    if (data >= size) break;
    const off_t hole = sys::Seek(srcFd, data, SEEK_HOLE);
    if (hole < 0) return ErrnoFailure(errno, source, "cannot read the file to copy");
    const off_t end = std::min(hole, size);
    Status status = CopySegment(srcFd, dstFd, data, end, source, target);
    if (!status.ok()) return status;
    offset = end;
  }
  if (sys::Truncate(dstFd, size) != 0) {
    return ErrnoFailure(errno, target, "cannot give the copy the size of the source");
  }
  return Status::Ok();
}

// Fills the empty file dstFd with the content of srcFd by the fastest means that works here. `written` is
// how many bytes the copy wrote, or -1 after a reflink (which writes none of its own). A source with holes
// (`sparse`) has only its data copied.
Status CopyContent(int srcFd, int dstFd, off_t size, bool sparse, std::string_view source,
                   std::string_view target, off_t& written) {
  written = -1;
  // A reflink shares the blocks; any refusal just means this file system or pair cannot do it. Small files
  // are not worth the extra call (copy_file_range shares blocks itself where the file system can).
  if (size >= kCloneFrom && sys::CloneFile(dstFd, srcFd) == 0) return Status::Ok();
  if (sparse) {
    bool handled = false;
    Status status = CopyData(srcFd, dstFd, size, source, target, handled);
    if (!status.ok() || handled) {
      written = size;
      return status;
    }
  }

  off_t inOffset = 0, outOffset = 0;
  for (;;) {
    const ssize_t n = sys::CopyRange(srcFd, &inOffset, dstFd, &outOffset, kRangeChunk);
    // The size the source had when it was opened is copied: done without asking for more. A source that
    // has grown since shows in the size check of the caller.
    if (n > 0 && outOffset == size) {
      written = outOffset;
      return Status::Ok();
    }
    if (n > 0) continue;
    written = outOffset;
    if (n == 0 && (inOffset > 0 || size == 0)) return Status::Ok();
    // Nothing copied yet: an unsupported pair, or a file system that answers 0 for content it has (as
    // /proc does); the loop below copies from the start of both files.
    if (inOffset == 0 && (n == 0 || MeansUnsupported(errno))) break;
    return ErrnoFailure(errno, target, "cannot copy the content");
  }
  written = 0;
  return CopyByBuffer(srcFd, dstFd, source, target, written);
}

Status OpenSource(const std::string& path, std::string_view shown, UniqueFd& fd, struct stat& st) {
  // Non-blocking so that a FIFO at the name cannot hang the open; it is refused below. The flag changes
  // nothing for the regular files that are copied, so it stays set.
  fd = UniqueFd(sys::OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return ErrnoFailure(errno, shown, "cannot open the file to copy");
  if (sys::StatFd(fd.get(), &st) != 0) return ErrnoFailure(errno, shown, "cannot get its file information");
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR, shown, "is a directory, not a file to copy");
  if (!S_ISREG(st.st_mode)) return Failure(EINVAL, shown, "is not a regular file");
  return Status::Ok();
}

// The calls on entries named by native paths, each made in a kept handle of the entry's folder where there
// is one (FolderHandles).
int StatPath(const std::string& path, struct stat* st, int flags) {
  const folders::Place at = folders::Of(path);
  return sys::StatAt(at.dirFd, at.name, st, flags);
}
int UnlinkPath(const std::string& path) {
  const folders::Place at = folders::Of(path);
  return sys::UnlinkAt(at.dirFd, at.name);
}
int LinkPath(const std::string& from, const std::string& to) {
  const folders::Place source = folders::Of(from);
  const folders::Place target = folders::Of(to);
  return sys::LinkAt(source.dirFd, source.name, target.dirFd, target.name);
}
template <typename RenameCall>
int RenamePath(RenameCall rename, const std::string& from, const std::string& to) {
  const folders::Place source = folders::Of(from);
  const folders::Place target = folders::Of(to);
  return rename(source.dirFd, source.name, target.dirFd, target.name);
}

// The native path of a name in a native directory.
std::string Joined(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// Where the content is written before it takes the target's name: an unnamed file of the target directory,
// which the system frees by itself when the copy fails or the process is killed, or, where the file system
// has no unnamed files, a file with the reserved prefix, removed on failure (and by a later run when the
// process was killed).
class PendingCopy {
 public:
  PendingCopy() = default;
  PendingCopy(const PendingCopy&) = delete;
  PendingCopy& operator=(const PendingCopy&) = delete;
  ~PendingCopy() {
    if (!path_.empty()) UnlinkPath(path_);
  }

  // Creates it in the native directory dir: an unnamed file when `unnamed` and the file system has them.
  // On failure errno says why. `mode` is that of a new file (the process's umask applies).
  bool Create(const std::string& dir, bool unnamed, mode_t mode = 0600) {
    if (unnamed) {
      const folders::Place at = folders::In(dir);
      fd_ = UniqueFd(sys::OpenUnnamed(at.dirFd, at.name, mode));
      if (fd_.valid()) return true;
      // Kernels and file systems without unnamed files answer one of these.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) return false;
    }
    return TakeFreshName(dir, [this, mode](const std::string& path) {
      const folders::Place at = folders::Of(path);
      fd_ = UniqueFd(
          sys::OpenAt(at.dirFd, at.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      return fd_.valid() && Claim(path);
    });
  }
  int fd() const { return fd_.get(); }
  // Closes the file (answering close()'s result); a named one stays locked by this run until it is gone.
  int Close() {
    if (named() && !lock_.valid()) {
      lock_ = UniqueFd(sys::DuplicateForLock(fd_.get()));
      if (!lock_.valid()) return -1;
    }
    return fd_.Close();
  }
  bool named() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // An unnamed file takes the name `target` if nothing has it (-1 with errno EEXIST otherwise); called while
  // the file is still open.
  int LinkAs(const std::string& target) {
    const folders::Place at = folders::Of(target);
    return sys::LinkFd(fd_.get(), at.dirFd, at.name);
  }

  // Gives an unnamed file a temporary name in dir, so that it can be renamed over an existing target. The
  // lock comes first: nobody can reach the file before it has the name.
  bool Name(const std::string& dir) {
    LockWholeFile(fd_.get(), F_WRLCK);
    return TakeFreshName(dir, [this](const std::string& path) { return LinkAs(path) == 0; });
  }

  // The named file now bears the target's name (or was linked there): nothing to remove.
  void Placed() { path_.clear(); }
  // After a link of the named file under the target's name, its temporary name goes.
  void DropName() {
    UnlinkPath(path_);
    path_.clear();
  }

 private:
  // Locks the named file just created. Until then a removal of stale temporaries may have taken it: it then
  // holds the lock, or has removed the name. Either way the file is given up for a fresh name (errno EEXIST),
  // and its name is the removal's to deal with. Where the system has no such locks, the process id in the
  // name is the only claim.
  bool Claim(const std::string& path) {
    if (LockWholeFile(fd_.get(), F_WRLCK) != 0) {
      if (errno != EAGAIN && errno != EACCES) return true;
    } else {
      struct stat st {};
      if (sys::StatFd(fd_.get(), &st) != 0) {
        const int error = errno;
        UnlinkPath(path);
        errno = error;
        return false;
      }
      if (st.st_nlink > 0) return true;
    }
    fd_.Reset();
    errno = EEXIST;
    return false;
  }

  // Tries new temporary names in dir until `take` succeeds with one (which becomes this file's name), or
  // fails for another reason than a name already taken (errno says why).
  template <typename Take>
  bool TakeFreshName(const std::string& dir, Take take) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string path = Joined(dir, NewTempName());
      if (take(path)) {
        path_ = std::move(path);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  UniqueFd fd_;
  UniqueFd lock_;  // holds the lock of a named file once fd_ is closed; released after the name is gone
  std::string path_;
};

// An unnamed file that cannot be linked here (no /proc, no privilege) is copied again through a named one.
bool MeansCannotLinkUnnamed(int error) {
  return error == ENOENT || error == EPERM || error == EACCES || error == EINVAL || error == EOPNOTSUPP;
}

// Everything one copy works with.
struct CopyJob {
  std::string_view dstDir, dstName, backUpName;
  std::string dstNative, targetPath, source, target;
  std::string* keptAs = nullptr;  // set when the replaced entry is to be kept under a back-up name
  int srcFd = -1;
  struct stat srcStat {};
  CopyOptions options;
};

// The errors with which a file system says it has no rename of that kind (no-replace, exchange).
bool MeansRenameUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the complete named temporary file the target's name: replacing what is there, or only if nothing is.
Status PutInPlace(PendingCopy& temp, const std::string& targetPath, bool noReplace, std::string_view target) {
  if (!noReplace) {
    if (RenamePath(sys::RenameAt, temp.path(), targetPath) != 0) {
      return ErrnoFailure(errno, target, "cannot put the copy in place");
    }
    temp.Placed();
    return Status::Ok();
  }
  int result = RenamePath(sys::RenameAtNoReplace, temp.path(), targetPath);
  if (result == 0) {
    temp.Placed();
    return Status::Ok();
  }
  // File systems without an exclusive rename: a hard link refuses an existing name as well.
  if (MeansRenameUnsupported(errno)) {
    result = LinkPath(temp.path(), targetPath);
  }
  if (result == 0) {
    temp.DropName();
    return Status::Ok();
  }
  if (errno == EEXIST) return Failure(EEXIST, target, "already exists and is left as it is");
  return ErrnoFailure(errno, target, "cannot put the copy in place");
}

// Why the temporary file could not be made: the directory, or the file itself.
Status TempFileFailure(int error, const CopyJob& job) {
  struct stat st {};
  if (sys::StatAt(AT_FDCWD, job.dstNative.c_str(), &st, 0) != 0) {
    return ErrnoFailure(errno, job.dstDir, "cannot open the directory");
  }
  if (!S_ISDIR(st.st_mode)) return ErrnoFailure(ENOTDIR, job.dstDir, "cannot open the directory");
  return ErrnoFailure(error, job.target, "cannot create a temporary file beside it");
}

// Gives the job's replaced entry the first free back-up name by `take` (a link or a no-replace rename to the
// path it is given, each refusing a taken name); the name given goes to `name` and its path to `path`.
// errno says why when it fails (EEXIST: every back-up name is taken).
template <typename Take>
bool TakeFreeBackUpName(const CopyJob& job, Take take, std::string& name, std::string& path) {
  for (int number = 0; number <= kMostNumberedBackUps; ++number) {
    name = BackUpCandidate(job.backUpName, number);
    path = Joined(job.dstNative, name);
    if (take(path)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// Gives the entry at `from` a second name, the first free back-up name of the job.
bool LinkToFreeBackUpName(const std::string& from, const CopyJob& job, std::string& name, std::string& path) {
  return TakeFreeBackUpName(
      job, [&](const std::string& to) { return LinkPath(from, to) == 0; }, name, path);
}

// Why no back-up name could be given: all are taken, or the system refused one.
Status BackUpNameFailure(int error, const CopyJob& job, const std::string& name) {
  if (error == EEXIST) {
    return Failure(EEXIST, Shown(job.dstDir, job.backUpName),
                   "cannot keep the replaced file: every back-up name of it is taken");
  }
  return ErrnoFailure(error, Shown(job.dstDir, name), "cannot keep the replaced file under this name");
}

// The errors with which a file system says it has no hard links.
bool MeansNoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Where the file system has no hard links: the replaced entry moves to the first free back-up name, then the
// copy takes the target name only while it is free; a copy that cannot take it puts the entry back. A kill
// between the two steps leaves the old file under its back-up name and the target name free.
Status MoveAsideAndPlace(PendingCopy& temp, CopyJob& job) {
  std::string name, path;
  const bool moved = TakeFreeBackUpName(
      job, [&](const std::string& to) { return RenamePath(sys::RenameAtNoReplace, job.targetPath, to) == 0; },
      name, path);
  if (!moved && errno == ENOENT) return PutInPlace(temp, job.targetPath, /*noReplace=*/true, job.target);
  if (!moved) return BackUpNameFailure(errno, job, name);
  seam::At(testing::Moment::AfterBackUpName);
  const Status status = PutInPlace(temp, job.targetPath, /*noReplace=*/true, job.target);
  if (!status.ok()) {
    if (RenamePath(sys::RenameAtNoReplace, path, job.targetPath) != 0) {
      const std::string kept = Shown(job.dstDir, name);
      *job.keptAs = std::move(name);
      return Failure(status.code, job.target, status.message + "; the file it held is kept as " + kept);
    }
    return status;
  }
  *job.keptAs = std::move(name);
  return status;
}

// Gives the complete named temporary file the target's name while the entry it replaces keeps a back-up
// name, so that at no instant is the replaced file under a name that a later run would remove:
//   1. the entry at the target name gets its back-up name as a second name (a link);
//   2. the copy and the target exchange names in one step: whatever bears the name at that instant is
//      what is replaced, and it now bears the temporary name;
//   3. that temporary name goes: the back-up name is the only one left to the replaced file.
// Were something else to take the target name between 1 and 2, that newcomer gets a back-up name of its
// own in 3. A kill at any instant leaves the replaced file under the target name or its back-up name.
// Where the file system cannot exchange names, the copy is renamed over the target after 1.
Status PlaceKeepingReplaced(PendingCopy& temp, CopyJob& job) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    seam::At(testing::Moment::BeforePlacement);
    struct stat old {};
    if (StatPath(job.targetPath, &old, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return ErrnoFailure(errno, job.target, "cannot look at the file to replace");
      // Nothing bears the name: the copy takes it only while it stays free.
      const Status status = PutInPlace(temp, job.targetPath, /*noReplace=*/true, job.target);
      if (status.code != EEXIST) return status;
      continue;
    }
    if (S_ISDIR(old.st_mode)) {
      return Failure(EISDIR, job.target, "cannot put the copy in place: a directory holds the name");
    }
    std::string name, path;
    if (!LinkToFreeBackUpName(job.targetPath, job, name, path)) {
      if (errno == ENOENT) continue;  // gone in the meantime
      if (MeansNoHardLinks(errno)) return MoveAsideAndPlace(temp, job);
      return BackUpNameFailure(errno, job, name);
    }
    seam::At(testing::Moment::AfterBackUpName);
    if (RenamePath(sys::RenameAtExchange, temp.path(), job.targetPath) != 0) {
      const int error = errno;
      if (MeansRenameUnsupported(error)) {
        // No exchange here: the copy is renamed over the target, which keeps its back-up name.
        const Status status = PutInPlace(temp, job.targetPath, /*noReplace=*/false, job.target);
        if (!status.ok()) {
          UnlinkPath(path);  // the target kept its file: no second name
          return status;
        }
        *job.keptAs = std::move(name);
        return status;
      }
      UnlinkPath(path);
      if (error == ENOENT) continue;  // the target went in the meantime
      return ErrnoFailure(error, job.target, "cannot put the copy in place");
    }
    // The temporary name now bears what was replaced: the linked file, whose back-up name stays, or a
    // newcomer, which takes a back-up name of its own.
    // A removal of stale temporaries by another run may have taken that name already (it is no run's).
    struct stat replaced {};
    const bool found = StatPath(temp.path(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
    const bool same = (found && replaced.st_dev == old.st_dev && replaced.st_ino == old.st_ino) ||
                      (!found && errno == ENOENT);
    // The entry found at the name first keeps its back-up name, which is told even when the newcomer's
    // cannot be given.
    *job.keptAs = std::move(name);
    if (!same) {
      std::string newcomerName, newcomerPath;
      if (LinkToFreeBackUpName(temp.path(), job, newcomerName, newcomerPath)) {
        UnlinkPath(temp.path());
        if (job.options.newcomersKept != nullptr) job.options.newcomersKept->push_back(newcomerName);
      } else {
        // Kept where it is, under the temporary name, which the message gives.
        const std::string left = Shown(job.dstDir, temp.path().substr(temp.path().find_last_of('/') + 1));
        temp.Placed();
        return Failure(EEXIST, job.target,
                       "was replaced by the copy; the file found there is left as " + left);
      }
    } else {
      UnlinkPath(temp.path());
    }
    temp.Placed();
    return Status::Ok();
  }
  return Failure(EEXIST, job.target, "cannot put the copy in place: its name keeps being taken and freed");
}

// The source is as it was: same size, modification and change times.
bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec && before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
         before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
}

// Writes the copy (unnamed where possible) and gives it the target's name. `retry` tells the caller to copy
// again through a named file: the unnamed one was complete but could not be linked here. `changed` tells it
// that the source changed while it was read: nothing was placed, and job.srcStat is what the source is now.
Status WriteAndPlace(CopyJob& job, bool unnamed, bool& retry, bool& changed) {
  retry = false;
  changed = false;
  PendingCopy temp;
  if (!temp.Create(job.dstNative, unnamed)) return TempFileFailure(errno, job);

  off_t written = -1;
  const bool sparse = static_cast<off_t>(job.srcStat.st_blocks) * 512 + kSparseGap <= job.srcStat.st_size;
  Status status =
      CopyContent(job.srcFd, temp.fd(), job.srcStat.st_size, sparse, job.source, job.target, written);
  if (!status.ok()) return status;
  seam::At(testing::Moment::AfterSourceRead);
  // A source written to while it was read may give a torn copy: it never takes the name.
  struct stat after {};
  if (sys::StatFd(job.srcFd, &after) != 0)
    return ErrnoFailure(errno, job.source, "cannot check the file to copy");
  if (!Unchanged(job.srcStat, after)) {
    job.srcStat = after;
    changed = true;
    return Failure(EAGAIN, job.source, "the source changed while it was copied");
  }
  // What the copy wrote is the size of the temporary file; only a reflink needs to be asked.
  struct stat tempStat {};
  tempStat.st_size = written;
  if (written < 0 && sys::StatFd(temp.fd(), &tempStat) != 0) {
    return ErrnoFailure(errno, job.target, "cannot check the copy");
  }
  if (tempStat.st_size != job.srcStat.st_size) {
    return Failure(EIO, job.target, "the copy does not have the size of the source (did the source change?)");
  }
  if (sys::SetMode(temp.fd(), job.srcStat.st_mode & 0777) != 0) {
    return ErrnoFailure(errno, job.target, "cannot give the copy the permissions of the source");
  }
  const timespec times[2] = {job.srcStat.st_atim, job.srcStat.st_mtim};
  if (sys::SetTimes(temp.fd(), times) != 0) {
    return ErrnoFailure(errno, job.target, "cannot give the copy the modification time of the source");
  }
  if (job.options.durable && sys::Sync(temp.fd()) != 0) {
    return ErrnoFailure(errno, job.target, "cannot sync the copy");
  }

  if (!temp.named()) {
    seam::At(testing::Moment::BeforePlacement);
    // The unnamed copy takes the target's name if nothing has it: one step, exclusive by nature.
    if (temp.LinkAs(job.targetPath) == 0) {
      if (temp.Close() != 0) return ErrnoFailure(errno, job.target, "cannot finish writing the copy");
      return Status::Ok();
    }
    const int error = errno;
    if (error == EEXIST && job.options.noReplace) {
      return Failure(EEXIST, job.target, "already exists and is left as it is");
    }
    if (error != EEXIST) {
      retry = MeansCannotLinkUnnamed(error);
      return ErrnoFailure(error, job.target, "cannot put the copy in place");
    }
    // The name is taken. The target is the source itself (through ".", "..", a hard link or a symbolic
    // link): nothing to do. Otherwise the copy is named, to be renamed over it.
    struct stat st {};
    if (StatPath(job.targetPath, &st, 0) == 0 && st.st_dev == job.srcStat.st_dev &&
        st.st_ino == job.srcStat.st_ino) {
      return Status::Ok();
    }
    if (!temp.Name(job.dstNative)) {
      retry = MeansCannotLinkUnnamed(errno);
      return ErrnoFailure(errno, job.target, "cannot put the copy in place");
    }
  }
  if (temp.Close() != 0) return ErrnoFailure(errno, job.target, "cannot finish writing the copy");

  if (job.keptAs != nullptr) return PlaceKeepingReplaced(temp, job);
  seam::At(testing::Moment::BeforePlacement);
  return PutInPlace(temp, job.targetPath, job.options.noReplace, job.target);
}

std::int64_t ModifiedNs(const struct stat& iStat) {
  return static_cast<std::int64_t>(iStat.st_mtim.tv_sec) * 1000000000 + iStat.st_mtim.tv_nsec;
}

// What a copy that succeeded left: the source as it was copied, its size and time kept.
void TellCopied(const CopyJob& job) {
  if (job.options.copied != nullptr)
    *job.options.copied = {static_cast<std::uint64_t>(job.srcStat.st_size), ModifiedNs(job.srcStat)};
}

// The copy of CopyFile and CopyFileBackingUp (keptAs not null).
Status Copy(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
            std::string_view dstName, std::string_view backUpName, std::string* keptAs,
            const CopyOptions& options) {
  Status status = CheckCopyName(srcName, srcDir);
  if (status.ok()) status = CheckCopyName(dstName, dstDir);
  if (status.ok() && keptAs != nullptr) status = CheckCopyName(backUpName, dstDir);
  std::string srcNative;
  CopyJob job;
  if (status.ok()) status = ToNative(srcDir, srcNative);
  if (status.ok()) status = ToNative(dstDir, job.dstNative);
  if (!status.ok()) return status;
  job.dstDir = dstDir;
  job.dstName = dstName;
  job.backUpName = backUpName;
  job.options = options;
  job.source = Shown(srcDir, srcName);
  job.target = Shown(dstDir, dstName);

  // The source by its whole path; the target's folder by the handle that FolderHandles keeps, if any. A dry
  // run's source may be a file it planned earlier.
  dryrun::PlannedSource planned;
  if (IsDryRun() && dryrun::PlannedAsSource(job.source, planned)) {
    if (options.copied != nullptr) *options.copied = {planned.size, planned.modifiedNs};
    return dryrun::Copy(dstDir, dstName, planned, options.noReplace, backUpName, keptAs);
  }
  UniqueFd srcFd;
  status = OpenSource(Joined(srcNative, std::string(srcName)), job.source, srcFd, job.srcStat);
  if (!status.ok()) return status;
  if (IsDryRun()) {
    planned.size = static_cast<std::uint64_t>(job.srcStat.st_size);
    planned.ownerWritable = (job.srcStat.st_mode & S_IWUSR) != 0;
    planned.device = static_cast<std::uint64_t>(job.srcStat.st_dev);
    planned.inode = static_cast<std::uint64_t>(job.srcStat.st_ino);
    planned.modifiedNs = ModifiedNs(job.srcStat);
    if (options.copied != nullptr) *options.copied = {planned.size, planned.modifiedNs};
    return dryrun::Copy(dstDir, dstName, planned, options.noReplace, backUpName, keptAs);
  }
  job.srcFd = srcFd.get();
  job.targetPath = Joined(job.dstNative, std::string(dstName));
  // The calls below work in the target's folder through its kept handle: it must be the folder now at its
  // path, as a call by the whole path would find.
  folders::ConfirmBeforeUse(job.dstNative);

  // A name to take only while free is not looked up first: the caller's check has just found it free, and
  // the final step (a no-replace link or rename) refuses it if it is taken after all, a link too.
  if (keptAs != nullptr) {
    // The target that is the source itself is neither copied nor backed up.
    struct stat st {};
    if (StatPath(job.targetPath, &st, 0) == 0 && st.st_dev == job.srcStat.st_dev &&
        st.st_ino == job.srcStat.st_ino) {
      TellCopied(job);
      return Status::Ok();
    }
    job.keptAs = keptAs;
  }

  // A file that may replace another is renamed over it (or exchanged with it), so it needs a name first: a
  // named temporary file. A new target (the common case) is an unnamed file linked under its name, with no
  // rename and no stat before. A durable copy is synced before it takes the name, and its name with its
  // folder when the run ends.
  // A source that changed while it was read is read again from its start, a few times.
  bool unnamed = keptAs == nullptr;
  for (int attempt = 1;; ++attempt) {
    bool retry = false, changed = false;
    status = WriteAndPlace(job, unnamed, retry, changed);
    if (retry) {
      unnamed = false;
      if (sys::Seek(job.srcFd, 0, SEEK_SET) != 0)
        return ErrnoFailure(errno, job.source, "cannot read the file again");
      status = WriteAndPlace(job, unnamed, retry, changed);
    }
    if (!changed || attempt == kCopyAttempts) {
      if (status.ok()) TellCopied(job);
      return status;
    }
    if (sys::Seek(job.srcFd, 0, SEEK_SET) != 0)
      return ErrnoFailure(errno, job.source, "cannot read the file again");
  }
}

// WriteWholeFile through one temporary file, unnamed when `unnamed` and the file system has them. `retry`
// tells the caller to write again through a named one: the unnamed file could not be linked here.
Status WriteThroughTemporary(const std::string& dir, const std::string& path, const ContentProducer& produce,
                             bool unnamed, bool& retry) {
  retry = false;
  PendingCopy temp;
  if (!temp.Create(dir, unnamed, 0666))
    return ErrnoFailure(errno, path, "cannot create a temporary file beside it");
  Status status = produce([&](std::string_view piece) {
    return WriteAll(temp.fd(), piece.data(), piece.size(), path, "cannot write the file");
  });
  if (!status.ok()) return status;
  if (!temp.named()) {
    if (temp.LinkAs(path) == 0) {
      if (temp.Close() != 0) return ErrnoFailure(errno, path, "cannot finish writing the file");
      return Status::Ok();
    }
    // A name taken: the file is named, to be renamed over it.
    if (errno != EEXIST || !temp.Name(dir)) {
      retry = MeansCannotLinkUnnamed(errno);
      return ErrnoFailure(errno, path, "cannot put the file in place");
    }
  }
  if (temp.Close() != 0) return ErrnoFailure(errno, path, "cannot finish writing the file");
  return PutInPlace(temp, path, /*noReplace=*/false, path);
}

}  // namespace

Status WriteWholeFile(const std::string& nativePath, std::string_view content) {
  return WriteWholeFileFrom(nativePath, [content](const ContentWriter& write) { return write(content); });
}

Status WriteWholeFileFrom(const std::string& nativePath, const ContentProducer& produce) {
  const std::size_t slash = nativePath.find_last_of('/');
  if (nativePath.empty() || slash == nativePath.size() - 1) {
    return Failure(EISDIR, nativePath, "names a folder, not a file");
  }
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
  bool retry = false;
  const Status status = WriteThroughTemporary(dir, nativePath, produce, /*unnamed=*/true, retry);
  if (!retry) return status;
  return WriteThroughTemporary(dir, nativePath, produce, /*unnamed=*/false, retry);
}

Status CopyFile(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                std::string_view dstName, const CopyOptions& options) {
  return Copy(srcDir, srcName, dstDir, dstName, {}, nullptr, options);
}

Status CopyFileBackingUp(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                         std::string_view dstName, std::string_view backUpName, std::string& keptAs,
                         const CopyOptions& options) {
  keptAs.clear();
  CopyOptions replacing = options;
  replacing.noReplace = false;
  return Copy(srcDir, srcName, dstDir, dstName, backUpName, &keptAs, replacing);
}

}  // namespace velos
