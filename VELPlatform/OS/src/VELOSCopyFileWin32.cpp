// The copy that never leaves a half-written target: the content goes to a temporary file beside the target,
// which takes the target's name in one MoveFileExW once it is complete. The source stays open for the whole
// copy and shares reading only, so nobody changes, renames or deletes it half way.
#include <cerrno>
#include <memory>

#include "VELOSCopyNames.h"
#include "VELOSStatusText.h"
#include "VELOSTemporaries.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

constexpr DWORD kBufferSize = DWORD{1} << 20;

// The temporary file and its handle: closed, then removed, when the copy does not reach its rename.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    handle.Reset();
    if (armed_) {
      // The copy of a read-only source is read-only already.
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(path.c_str());
    }
  }
  void Arm(std::wstring created) {
    path = std::move(created);
    armed_ = true;
  }
  void Release() { armed_ = false; }

  UniqueHandle handle;
  std::wstring path;

 private:
  bool armed_ = false;
};

std::string Joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  path += name;
  return path;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

LARGE_INTEGER AsLarge(const FILETIME& time) {
  LARGE_INTEGER large;
  large.LowPart = time.dwLowDateTime;
  large.HighPart = static_cast<LONG>(time.dwHighDateTime);
  return large;
}

Status OpenSource(const std::wstring& path, std::string_view shown, UniqueHandle& file,
                  BY_HANDLE_FILE_INFORMATION& info) {
  SysError error = win::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, file);
  if (error.failed()) return SystemFailure(error, shown, "cannot open the file to copy");
  error = win::StatHandle(file.get(), info);
  if (error.failed()) return SystemFailure(error, shown, "cannot get its file information");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Failure(EISDIR, shown, "is a directory, not a file to copy");
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Failure(EINVAL, shown, "is not a regular file");
  return Status::Ok();
}

Status CheckFolder(const std::wstring& path, std::string_view shown) {
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD type = FILE_TYPE_UNKNOWN;
  const SysError error = win::StatPath(path, info, type);
  if (error.failed()) return SystemFailure(error, shown, "cannot open the directory");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Failure(ENOTDIR, shown, "cannot open the directory: it is a file");
  return Status::Ok();
}

Status CreateTemp(const std::string& folder, std::string_view target, TempFile& temp) {
  SysError error;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::wstring path;
    WidePath(Joined(folder, NewTempName()), path);
    UniqueHandle handle;
    error = win::OpenFile(path, GENERIC_WRITE, 0, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, handle);
    if (!error.failed()) {
      temp.handle = std::move(handle);
      temp.Arm(std::move(path));
      return Status::Ok();
    }
    if (error.code != EEXIST) break;
  }
  return SystemFailure(error, target, "cannot create a temporary file beside it");
}

Status CopyContent(HANDLE source, HANDLE copy, std::string_view shownSource, std::string_view target) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) return Failure(ENOMEM, target, "no memory for the copy buffer");
  for (;;) {
    DWORD read = 0;
    SysError error = win::ReadSome(source, buffer.get(), kBufferSize, read);
    if (error.failed()) return SystemFailure(error, shownSource, "cannot read the file to copy");
    if (read == 0) return Status::Ok();
    for (DWORD done = 0; done < read;) {
      DWORD written = 0;
      error = win::WriteSome(copy, buffer.get() + done, read - done, written);
      if (error.failed()) return SystemFailure(error, target, "cannot write the copy");
      if (written == 0) return Failure(EIO, target, "cannot write the copy: the system wrote nothing");
      done += written;
    }
  }
}

// The source's modification and access times and its read-only attribute, in one call on the open copy.
Status KeepTimesAndAttributes(HANDLE copy, const BY_HANDLE_FILE_INFORMATION& source,
                              std::string_view target) {
  FILE_BASIC_INFO basic{};
  basic.LastAccessTime = AsLarge(source.ftLastAccessTime);
  basic.LastWriteTime = AsLarge(source.ftLastWriteTime);
  basic.FileAttributes = source.dwFileAttributes & FILE_ATTRIBUTE_READONLY;  // 0 leaves them as they are
  if (!::SetFileInformationByHandle(copy, FileBasicInfo, &basic, sizeof basic)) {
    return SystemFailure(LastError(), target, "cannot give the copy the time and attributes of the source");
  }
  return Status::Ok();
}

}  // namespace

Status CopyFile(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                std::string_view dstName, const CopyOptions& options) {
  Status status = CheckCopyName(srcName, srcDir);
  if (status.ok()) status = CheckCopyName(dstName, dstDir);
  std::string srcNative, dstNative;
  if (status.ok()) status = ToNative(srcDir, srcNative);
  if (status.ok()) status = ToNative(dstDir, dstNative);
  if (!status.ok()) return status;
  const std::string source = Shown(srcDir, srcName);
  const std::string target = Shown(dstDir, dstName);
  std::wstring sourcePath, folderPath, targetPath;
  WidePath(Joined(srcNative, srcName), sourcePath);
  WidePath(dstNative, folderPath);
  WidePath(Joined(dstNative, dstName), targetPath);

  UniqueHandle sourceFile;
  BY_HANDLE_FILE_INFORMATION sourceInfo{};
  status = OpenSource(sourcePath, source, sourceFile, sourceInfo);
  if (!status.ok() || IsDryRun()) return status;
  status = CheckFolder(folderPath, dstDir);
  if (!status.ok()) return status;

  BY_HANDLE_FILE_INFORMATION present{};
  DWORD presentType = FILE_TYPE_UNKNOWN;
  if (!win::StatPath(targetPath, present, presentType).failed()) {
    if (options.noReplace) return Failure(EEXIST, target, "already exists and is left as it is");
    // The target is the source itself (through ".", "..", another letter case or a hard link).
    if (SameFile(present, sourceInfo)) return Status::Ok();
    if ((present.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return Failure(EISDIR, target, "cannot put the copy in place: a directory holds the name");
    // Windows replaces no read-only file; said here, before any work, and the same on every file system.
    if ((present.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
      return Failure(EACCES, target, "is read-only and is left as it is");
  }

  TempFile temp;
  status = CreateTemp(dstNative, target, temp);
  if (status.ok()) status = CopyContent(sourceFile.get(), temp.handle.get(), source, target);
  if (!status.ok()) return status;
  BY_HANDLE_FILE_INFORMATION copyInfo{};
  const SysError checked = win::StatHandle(temp.handle.get(), copyInfo);
  if (checked.failed()) return SystemFailure(checked, target, "cannot check the copy");
  if (SizeOf(copyInfo) != SizeOf(sourceInfo)) {
    return Failure(EIO, target, "the copy does not have the size of the source (did the source change?)");
  }
  status = KeepTimesAndAttributes(temp.handle.get(), sourceInfo, target);
  if (!status.ok()) return status;
  if (options.durable) {
    const SysError flushed = win::Flush(temp.handle.get());
    if (flushed.failed()) return SystemFailure(flushed, target, "cannot sync the copy");
  }
  if (!temp.handle.Close()) return SystemFailure(LastError(), target, "cannot finish writing the copy");

  const DWORD flags =
      (options.noReplace ? 0 : MOVEFILE_REPLACE_EXISTING) | (options.durable ? MOVEFILE_WRITE_THROUGH : 0);
  const SysError moved = win::Move(temp.path, targetPath, flags);
  if (moved.failed()) {
    if (options.noReplace && moved.code == EEXIST)
      return Failure(EEXIST, target, "already exists and is left as it is");
    return SystemFailure(moved, target, "cannot put the copy in place");
  }
  temp.Release();
  return Status::Ok();
}

// Not yet built on this system: the replaced file is not kept.
Status CopyFileBackingUp(std::string_view /*srcDir*/, std::string_view /*srcName*/, std::string_view dstDir,
                         std::string_view dstName, std::string_view /*backUpName*/, std::string& keptAs,
                         const CopyOptions& /*options*/) {
  keptAs.clear();
  return Failure(ENOTSUP, Shown(dstDir, dstName), "the copy keeps no back-up on this system yet");
}

}  // namespace velos
