// What is at a path: one stat() that follows links, plus the caller's access checks that are asked for; by
// the whole path, so that a folder replaced at a path on the way is never looked in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "VELOSDryRunPlan.h"
#include "VELOSFolderHandles.h"
#include "VELOSStatusText.h"
#include "VELOSSyscalls.h"

namespace velos {
namespace {

std::int64_t ModifiedNs(const struct stat& iStat) {
  return static_cast<std::int64_t>(iStat.st_mtim.tv_sec) * 1000000000 + iStat.st_mtim.tv_nsec;
}

}  // namespace

Status GetEntryInfo(std::string_view windowsPath, EntryInfo& info, AccessChecks checks) {
  info = EntryInfo{};
  if (IsDryRun() && dryrun::Planned(windowsPath, info)) return Status::Ok();
  if (folders::Recall(windowsPath, checks, info)) return Status::Ok();
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;

  struct stat st {};
  const bool found = sys::StatAt(AT_FDCWD, native.c_str(), &st, 0) == 0;
  const int error = errno;
  folders::Confirm(native, found ? &st : nullptr);
  if (!found) {
    // Nothing there, a file where a directory was expected on the way, or a name too long to exist: no
    // entry, not an error.
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) {
      folders::Remember(windowsPath, checks, info);
      return Status::Ok();
    }
    return ErrnoFailure(error, windowsPath, "cannot get its file information");
  }
  if (S_ISREG(st.st_mode)) {
    info.kind = EntryKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::Directory;
  } else {
    info.kind = EntryKind::Other;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.modifiedNs = ModifiedNs(st);
  info.ownerWritable = (st.st_mode & S_IWUSR) != 0;
  if (checks == AccessChecks::Read || checks == AccessChecks::ReadWrite) {
    info.callerReadable = sys::MayAccess(AT_FDCWD, native.c_str(), R_OK);
  }
  // A file without its owner's write bit is read-only for everyone, as on Windows, even for root.
  if (checks == AccessChecks::Write || checks == AccessChecks::ReadWrite) {
    info.callerWritable = info.ownerWritable && sys::MayAccess(AT_FDCWD, native.c_str(), W_OK);
    info.readOnlySystem = info.ownerWritable && !info.callerWritable && errno == EROFS;
  }
  folders::Remember(windowsPath, checks, info);
  return Status::Ok();
}

Status GetEntryInfoNoFollow(std::string_view windowsPath, EntryInfo& info) {
  info = EntryInfo{};
  if (IsDryRun() && dryrun::Planned(windowsPath, info)) return Status::Ok();
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  struct stat st {};
  if (sys::StatAt(AT_FDCWD, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return Status::Ok();
    return ErrnoFailure(error, windowsPath, "cannot get its file information");
  }
  info.link = S_ISLNK(st.st_mode);
  info.kind = S_ISREG(st.st_mode)   ? EntryKind::Regular
              : S_ISDIR(st.st_mode) ? EntryKind::Directory
                                    : EntryKind::Other;
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.modifiedNs = ModifiedNs(st);
  info.ownerWritable = (st.st_mode & S_IWUSR) != 0;
  return Status::Ok();
}

bool MayRead(std::string_view windowsPath) {
  EntryInfo planned;
  if (IsDryRun() && dryrun::Planned(windowsPath, planned)) return true;
  bool readable = false;
  if (folders::RecallReadable(windowsPath, readable)) return readable;
  std::string native;
  if (!ToNative(windowsPath, native).ok()) return false;
  readable = sys::MayAccess(AT_FDCWD, native.c_str(), R_OK);
  folders::RememberReadable(windowsPath, readable);
  return readable;
}

bool MayCreateIn(std::string_view windowsDir) {
  std::string native;
  return ToNative(windowsDir, native).ok() && sys::MayAccess(AT_FDCWD, native.c_str(), W_OK);
}

}  // namespace velos
