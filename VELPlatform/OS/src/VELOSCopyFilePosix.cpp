// The copy that never leaves a half-written target: the content goes to a temporary file beside the target,
// which takes the target's name in one rename once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "VELOSCopyNames.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"
#include "VELOSTemporaries.h"
#include "VELOSUniqueFd.h"
#include "VELOSWindowsPath.h"

namespace velos {
namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
constexpr size_t kRangeChunk = size_t{1} << 30;

// The errors with which an in-kernel copy says it cannot serve this pair of files.
bool MeansUnsupported(int error) {
  return error == EXDEV || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Removes the temporary file when the copy does not reach its rename.
class TempFileGuard {
 public:
  TempFileGuard(int dirFd, std::string name) : dirFd_(dirFd), name_(std::move(name)) {}
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (armed_) ::unlinkat(dirFd_, name_.c_str(), 0);
  }
  const char* name() const { return name_.c_str(); }
  void Release() { armed_ = false; }

 private:
  int dirFd_;
  std::string name_;
  bool armed_ = true;
};

Status WriteAll(int fd, const char* data, size_t size, std::string_view target) {
  while (size > 0) {
    const ssize_t n = sys::Write(fd, data, size);
    if (n < 0) return ErrnoFailure(errno, target, "cannot write the copy");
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

// Fills the empty file dstFd with the content of srcFd by the fastest means that works here. `written` is
// how many bytes the copy wrote, or -1 after a reflink (which writes none of its own).
Status CopyContent(int srcFd, int dstFd, off_t size, std::string_view source, std::string_view target,
                   off_t& written) {
  written = -1;
  // A reflink shares the blocks; any refusal just means this file system or pair cannot do it.
  if (sys::CloneFile(dstFd, srcFd) == 0) return Status::Ok();

  off_t inOffset = 0, outOffset = 0;
  for (;;) {
    const ssize_t n = sys::CopyRange(srcFd, &inOffset, dstFd, &outOffset, kRangeChunk);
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

// Opens a directory (O_RDONLY where it must be synced).
Status OpenDirectory(const std::string& native, std::string_view shown, int flags, UniqueFd& fd) {
  fd = UniqueFd(sys::OpenAt(AT_FDCWD, native.c_str(), flags | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return ErrnoFailure(errno, shown, "cannot open the directory");
  return Status::Ok();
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

// The native path of a name in a native directory.
std::string Joined(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// Gives the complete temporary file the target's name: replacing what is there, or only if nothing is.
Status PutInPlace(int dirFd, TempFileGuard& temp, const std::string& name, bool noReplace,
                  std::string_view target) {
  if (!noReplace) {
    if (sys::RenameAt(dirFd, temp.name(), dirFd, name.c_str()) != 0) {
      return ErrnoFailure(errno, target, "cannot put the copy in place");
    }
    temp.Release();
    return Status::Ok();
  }
  int result = sys::RenameAtNoReplace(dirFd, temp.name(), dirFd, name.c_str());
  if (result == 0) {
    temp.Release();
    return Status::Ok();
  }
  // File systems without an exclusive rename: a hard link refuses an existing name as well.
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    result = sys::LinkAt(dirFd, temp.name(), dirFd, name.c_str());
  }
  if (result == 0) {
    ::unlinkat(dirFd, temp.name(), 0);
    temp.Release();
    return Status::Ok();
  }
  if (errno == EEXIST) return Failure(EEXIST, target, "already exists and is left as it is");
  return ErrnoFailure(errno, target, "cannot put the copy in place");
}

// The copy of CopyFile and CopyFileKeepingBackUp (backUpName not empty).
Status Copy(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
            std::string_view dstName, std::string_view backUpName, bool& kept, const CopyOptions& options) {
  kept = false;
  Status status = CheckCopyName(srcName, srcDir);
  if (status.ok()) status = CheckCopyName(dstName, dstDir);
  std::string srcNative, dstNative;
  if (status.ok()) status = ToNative(srcDir, srcNative);
  if (status.ok()) status = ToNative(dstDir, dstNative);
  if (!status.ok()) return status;
  const std::string source = Shown(srcDir, srcName);
  const std::string target = Shown(dstDir, dstName);
  const std::string targetName(dstName);

  // Whole paths, not directory descriptors: each directory descriptor would cost an open and a close more.
  UniqueFd srcFd;
  struct stat srcStat {};
  status = OpenSource(Joined(srcNative, std::string(srcName)), source, srcFd, srcStat);
  if (!status.ok() || IsDryRun()) return status;

  // The target directory is opened only to be synced; otherwise it is looked at only when the temporary
  // file cannot be made in it, to say why.
  UniqueFd dstDirFd;
  if (options.durable) {
    status = OpenDirectory(dstNative, dstDir, O_RDONLY, dstDirFd);
    if (!status.ok()) return status;
  }
  const std::string targetPath = Joined(dstNative, targetName);

  if (options.noReplace) {
    struct stat st {};
    if (sys::StatAt(AT_FDCWD, targetPath.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return Failure(EEXIST, target, "already exists and is left as it is");
    }
  } else {
    // The target is the source itself (through ".", "..", a hard link or a symbolic link): nothing to do,
    // and nothing to back up that the caller's own back-up would not do better. With a back-up to keep the
    // target is looked at without following a link: a second name is a back-up only for a regular file that
    // bears no other (anything else is left to the caller's copy), and for such a file both looks agree.
    const bool keeping = !backUpName.empty();
    struct stat st {};
    const bool found = sys::StatAt(AT_FDCWD, targetPath.c_str(), &st, keeping ? AT_SYMLINK_NOFOLLOW : 0) == 0;
    if (keeping) {
      if (!found) return ErrnoFailure(errno, target, "has no file to keep under the back-up name");
      if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        return Failure(EINVAL, target, "is not a file of one name: its back-up must be a copy");
      }
    }
    if (found && st.st_dev == srcStat.st_dev && st.st_ino == srcStat.st_ino) {
      if (keeping) return Failure(EINVAL, target, "is the file to copy: nothing is backed up");
      return Status::Ok();
    }
  }
  std::string backUpPath;
  if (!backUpName.empty() && !options.noReplace) {
    status = CheckCopyName(backUpName, dstDir);
    if (!status.ok()) return status;
    backUpPath = Joined(dstNative, std::string(backUpName));
    // A taken name is found before any work is done (the link refuses it again at the end).
    struct stat st {};
    if (sys::StatAt(AT_FDCWD, backUpPath.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return Failure(EEXIST, Shown(dstDir, backUpName), "already exists and is left as it is");
    }
  }

  UniqueFd tempFd;
  std::string tempPath;
  for (int attempt = 0; attempt < 16 && !tempFd.valid(); ++attempt) {
    tempPath = Joined(dstNative, NewTempName());
    tempFd = UniqueFd(
        sys::OpenAt(AT_FDCWD, tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!tempFd.valid() && errno != EEXIST) break;
  }
  if (!tempFd.valid()) {
    const int error = errno;
    struct stat st {};
    if (sys::StatAt(AT_FDCWD, dstNative.c_str(), &st, 0) != 0) {
      return ErrnoFailure(errno, dstDir, "cannot open the directory");
    }
    if (!S_ISDIR(st.st_mode)) return ErrnoFailure(ENOTDIR, dstDir, "cannot open the directory");
    return ErrnoFailure(error, target, "cannot create a temporary file beside it");
  }
  TempFileGuard temp(AT_FDCWD, tempPath);

  off_t written = -1;
  status = CopyContent(srcFd.get(), tempFd.get(), srcStat.st_size, source, target, written);
  if (!status.ok()) return status;
  // What the copy wrote is the size of the temporary file; only a reflink needs to be asked.
  struct stat tempStat {};
  tempStat.st_size = written;
  if (written < 0 && sys::StatFd(tempFd.get(), &tempStat) != 0) {
    return ErrnoFailure(errno, target, "cannot check the copy");
  }
  if (tempStat.st_size != srcStat.st_size) {
    return Failure(EIO, target, "the copy does not have the size of the source (did the source change?)");
  }
  if (::fchmod(tempFd.get(), srcStat.st_mode & 0777) != 0) {
    return ErrnoFailure(errno, target, "cannot give the copy the permissions of the source");
  }
  const timespec times[2] = {srcStat.st_atim, srcStat.st_mtim};
  if (::futimens(tempFd.get(), times) != 0) {
    return ErrnoFailure(errno, target, "cannot give the copy the modification time of the source");
  }
  if (options.durable && sys::Sync(tempFd.get()) != 0) {
    return ErrnoFailure(errno, target, "cannot sync the copy");
  }
  if (tempFd.Close() != 0) return ErrnoFailure(errno, target, "cannot finish writing the copy");

  // The replaced file takes its back-up name now: a second name, so that the rename frees nothing.
  if (!backUpPath.empty() && sys::LinkAt(AT_FDCWD, targetPath.c_str(), AT_FDCWD, backUpPath.c_str()) != 0) {
    return ErrnoFailure(errno, Shown(dstDir, backUpName), "cannot keep the replaced file under this name");
  }
  status = PutInPlace(AT_FDCWD, temp, targetPath, options.noReplace, target);
  if (!status.ok()) {
    if (!backUpPath.empty()) ::unlink(backUpPath.c_str());  // the target kept its file: no second name for it
    return status;
  }
  kept = !backUpPath.empty();
  if (options.durable && sys::Sync(dstDirFd.get()) != 0) {
    return ErrnoFailure(errno, target, "the copy is in place but its directory could not be synced");
  }
  return Status::Ok();
}

}  // namespace

Status CopyFile(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                std::string_view dstName, const CopyOptions& options) {
  bool kept = false;
  return Copy(srcDir, srcName, dstDir, dstName, {}, kept, options);
}

Status CopyFileKeepingBackUp(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                             std::string_view dstName, std::string_view backUpName, bool& kept,
                             const CopyOptions& options) {
  kept = false;
  CopyOptions replacing = options;
  replacing.noReplace = false;
  if (backUpName.empty()) return Failure(EINVAL, Shown(dstDir, dstName), "names no back-up to keep");
  return Copy(srcDir, srcName, dstDir, dstName, backUpName, kept, replacing);
}

}  // namespace velos
