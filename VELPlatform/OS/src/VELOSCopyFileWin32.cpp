// The copy that never leaves a half-written target: the content goes to a temporary file beside the target,
// which takes the target's name in one MoveFileExW once it is complete. The source stays open for the whole
// copy and shares reading only, so nobody changes, renames or deletes it half way: a torn source cannot
// happen here. The temporary file is open without sharing while it is written, so that no other run deletes
// it.
#include <cerrno>
#include <memory>

#include "VELOSCopyNames.h"
#include "VELOSDryRunPlan.h"
#include "VELOSStatusText.h"
#include "VELOSTemporaries.h"
#include "VELOSWin32Calls.h"
#include "VELOSWin32Text.h"
#include "VELOSWin32Time.h"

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
      win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
      win::Delete(path);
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
  if (const SysError error = win::SetBasicInfo(copy, basic); error.failed()) {
    return SystemFailure(error, target, "cannot give the copy the time and attributes of the source");
  }
  return Status::Ok();
}

// Everything one copy works with.
struct CopyJob {
  std::string dstNative, source, target;
  std::string_view dstDir;
  std::wstring targetPath;
  UniqueHandle sourceFile;
  BY_HANDLE_FILE_INFORMATION sourceInfo{};
  DWORD writeThrough = 0;         // MOVEFILE_WRITE_THROUGH for a durable copy
  bool sourcePlanned = false;     // a dry run's source that it planned earlier
  dryrun::PlannedSource planned;  // then, what the copy would read
};

// Checks the names and opens the source; `ready` is false in a dry run, which plans the copy instead.
Status Prepare(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
               std::string_view dstName, const CopyOptions& options, CopyJob& job, bool& ready) {
  ready = false;
  Status status = CheckCopyName(srcName, srcDir);
  if (status.ok()) status = CheckCopyName(dstName, dstDir);
  std::string srcNative;
  if (status.ok()) status = ToNative(srcDir, srcNative);
  if (status.ok()) status = ToNative(dstDir, job.dstNative);
  if (!status.ok()) return status;
  job.dstDir = dstDir;
  job.source = Shown(srcDir, srcName);
  job.target = Shown(dstDir, dstName);
  job.writeThrough = options.durable ? MOVEFILE_WRITE_THROUGH : 0;
  std::wstring sourcePath, folderPath;
  WidePath(Joined(srcNative, srcName), sourcePath);
  WidePath(job.dstNative, folderPath);
  WidePath(Joined(job.dstNative, dstName), job.targetPath);
  job.sourcePlanned = IsDryRun() && dryrun::PlannedAsSource(job.source, job.planned);
  if (job.sourcePlanned) {
    if (options.copied != nullptr) *options.copied = {job.planned.size, job.planned.modifiedNs};
    return Status::Ok();
  }
  status = OpenSource(sourcePath, job.source, job.sourceFile, job.sourceInfo);
  if (!status.ok()) return status;
  // What the copy leaves once it succeeds: the source, held against writers until then.
  if (options.copied != nullptr) {
    *options.copied = {(std::uint64_t{job.sourceInfo.nFileSizeHigh} << 32) | job.sourceInfo.nFileSizeLow,
                       NanosecondsSinceEpoch(job.sourceInfo.ftLastWriteTime)};
  }
  if (IsDryRun()) return status;
  status = CheckFolder(folderPath, dstDir);
  ready = status.ok();
  return status;
}

// A dry run's copy, once the source is open: planned as the run would meet it.
Status PlanCopy(const CopyJob& job, std::string_view dstDir, std::string_view dstName, bool noReplace,
                std::string_view backUpName, std::string* keptAs) {
  dryrun::PlannedSource source = job.planned;
  if (!job.sourcePlanned) {
    source.size = (std::uint64_t{job.sourceInfo.nFileSizeHigh} << 32) | job.sourceInfo.nFileSizeLow;
    source.ownerWritable = (job.sourceInfo.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    source.device = job.sourceInfo.dwVolumeSerialNumber;
    source.inode = (std::uint64_t{job.sourceInfo.nFileIndexHigh} << 32) | job.sourceInfo.nFileIndexLow;
    source.modifiedNs = NanosecondsSinceEpoch(job.sourceInfo.ftLastWriteTime);
  }
  return dryrun::Copy(dstDir, dstName, source, noReplace, backUpName, keptAs);
}

// What bears the target's name before any work: `present` is false when nothing does, and `same` true when
// it is the source itself (through ".", "..", another letter case or a hard link).
Status LookAtTarget(const CopyJob& job, bool& present, bool& same) {
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD type = FILE_TYPE_UNKNOWN;
  present = !win::StatPath(job.targetPath, info, type).failed();
  same = present && SameFile(info, job.sourceInfo);
  if (!present || same) return Status::Ok();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Failure(EISDIR, job.target, "cannot put the copy in place: a directory holds the name");
  // Windows replaces no read-only file; said here, before any work, and the same on every file system.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    return Failure(EACCES, job.target, "is read-only and is left as it is");
  return Status::Ok();
}

// Writes the complete copy to a temporary file beside the target, closed and ready to take its name.
Status WriteCopy(const CopyJob& job, const CopyOptions& options, TempFile& temp) {
  Status status = CreateTemp(job.dstNative, job.target, temp);
  if (status.ok()) status = CopyContent(job.sourceFile.get(), temp.handle.get(), job.source, job.target);
  if (!status.ok()) return status;
  seam::At(testing::Moment::AfterSourceRead);
  BY_HANDLE_FILE_INFORMATION copyInfo{};
  const SysError checked = win::StatHandle(temp.handle.get(), copyInfo);
  if (checked.failed()) return SystemFailure(checked, job.target, "cannot check the copy");
  if (SizeOf(copyInfo) != SizeOf(job.sourceInfo)) {
    return Failure(EIO, job.target, "the copy does not have the size of the source (did the source change?)");
  }
  status = KeepTimesAndAttributes(temp.handle.get(), job.sourceInfo, job.target);
  if (!status.ok()) return status;
  if (options.durable) {
    const SysError flushed = win::Flush(temp.handle.get());
    if (flushed.failed()) return SystemFailure(flushed, job.target, "cannot sync the copy");
  }
  if (!temp.handle.Close()) return SystemFailure(LastError(), job.target, "cannot finish writing the copy");
  return Status::Ok();
}

// Gives the temporary file the target's name only while nothing bears it.
Status PlaceAsNew(const CopyJob& job, TempFile& temp) {
  const SysError moved = win::Move(temp.path, job.targetPath, job.writeThrough);
  if (moved.code == EEXIST) return Failure(EEXIST, job.target, "already exists and is left as it is");
  if (moved.failed()) return SystemFailure(moved, job.target, "cannot put the copy in place");
  temp.Release();
  return Status::Ok();
}

// Moves what bears the target's name to the first free back-up name, refusing every taken one. `kept` gets
// the name given; it stays empty when nothing bore the target's name.
Status MoveAside(const CopyJob& job, std::string_view backUpName, std::string& kept, std::wstring& keptPath) {
  for (int number = 0; number <= kMostNumberedBackUps; ++number) {
    std::string name = BackUpCandidate(backUpName, number);
    std::wstring path;
    WidePath(Joined(job.dstNative, name), path);
    const SysError moved = win::Move(job.targetPath, path, job.writeThrough);
    if (!moved.failed()) {
      kept = std::move(name);
      keptPath = std::move(path);
      return Status::Ok();
    }
    if (moved.code == ENOENT) return Status::Ok();
    if (moved.code != EEXIST)
      return SystemFailure(moved, Shown(job.dstDir, name), "cannot keep the replaced file under this name");
  }
  return Failure(EEXIST, Shown(job.dstDir, backUpName),
                 "cannot keep the replaced file: every back-up name of it is taken");
}

// Windows exchanges no names: the replaced entry is moved to its back-up name, then the copy to the target's
// name, both refusing a taken name. A copy that cannot take the name puts the replaced entry back; where that
// fails too, the entry stays under its back-up name and the message says so. A file that takes the name
// between the two moves is kept the same way, under the next back-up name, and the copy takes the name.
Status PlaceKeepingReplaced(const CopyJob& job, std::string_view backUpName, TempFile& temp,
                            std::string& keptAs, std::vector<std::string>* newcomersKept) {
  // The first name given is that of the entry found at the target; the later ones are newcomers'.
  const auto tell = [&](std::string kept) {
    if (kept.empty()) return;
    if (keptAs.empty()) {
      keptAs = std::move(kept);
    } else if (newcomersKept != nullptr) {
      newcomersKept->push_back(std::move(kept));
    }
  };
  for (int attempt = 0; attempt < 4; ++attempt) {
    seam::At(testing::Moment::BeforePlacement);
    std::string kept;
    std::wstring keptPath;
    Status status = MoveAside(job, backUpName, kept, keptPath);
    if (!status.ok()) return status;
    if (!kept.empty()) seam::At(testing::Moment::AfterBackUpName);
    const SysError moved = win::Move(temp.path, job.targetPath, job.writeThrough);
    if (!moved.failed()) {
      temp.Release();
      tell(std::move(kept));
      return Status::Ok();
    }
    if (moved.code == EEXIST) {
      tell(std::move(kept));
      continue;  // a newcomer bears the name: it is kept as well
    }
    status = SystemFailure(moved, job.target, "cannot put the copy in place");
    if (kept.empty()) return status;
    if (win::Move(keptPath, job.targetPath, job.writeThrough).failed()) {
      status.message += "; the replaced file is kept as " + Shown(job.dstDir, kept);
      tell(std::move(kept));
    }
    return status;
  }
  return Failure(EEXIST, job.target, "cannot put the copy in place: its name keeps being taken");
}

}  // namespace

Status WriteWholeFile(const std::string& nativePath, std::string_view content) {
  return WriteWholeFileFrom(nativePath, [content](const ContentWriter& write) { return write(content); });
}

Status WriteWholeFileFrom(const std::string& nativePath, const ContentProducer& produce) {
  const std::size_t slash = nativePath.find_last_of("\\/");
  if (nativePath.empty() || slash == nativePath.size() - 1) {
    return Failure(EISDIR, nativePath, "names a folder, not a file");
  }
  const std::string folder = slash == std::string::npos ? "." : nativePath.substr(0, slash == 0 ? 1 : slash);
  std::wstring path;
  if (!WidePath(nativePath, path)) return Failure(EINVAL, nativePath, "the path is not valid UTF-8");
  // Made by the copy's own temporary file.
  TempFile temp;
  Status status = CreateTemp(folder, nativePath, temp);
  if (!status.ok()) return status;
  status = produce([&](std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
      const std::size_t left = content.size() - done;
      const DWORD size = left > kBufferSize ? kBufferSize : static_cast<DWORD>(left);
      DWORD written = 0;
      const SysError error = win::WriteSome(temp.handle.get(), content.data() + done, size, written);
      if (error.failed()) return SystemFailure(error, nativePath, "cannot write the file");
      if (written == 0) return Failure(EIO, nativePath, "cannot write the file: the system wrote nothing");
      done += written;
    }
    return Status::Ok();
  });
  if (!status.ok()) return status;
  if (!temp.handle.Close()) return SystemFailure(LastError(), nativePath, "cannot finish writing the file");
  const SysError moved = win::Move(temp.path, path, MOVEFILE_REPLACE_EXISTING);
  if (moved.failed()) return SystemFailure(moved, nativePath, "cannot put the file in place");
  temp.Release();
  return Status::Ok();
}

Status CopyFile(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                std::string_view dstName, const CopyOptions& options) {
  CopyJob job;
  bool ready = false;
  Status status = Prepare(srcDir, srcName, dstDir, dstName, options, job, ready);
  if (!ready) return status.ok() ? PlanCopy(job, dstDir, dstName, options.noReplace, {}, nullptr) : status;
  bool present = false, same = false;
  if (options.noReplace) {
    // Found taken before any work; the final move refuses a name taken since as well.
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD type = FILE_TYPE_UNKNOWN;
    if (!win::StatPath(job.targetPath, info, type).failed())
      return Failure(EEXIST, job.target, "already exists and is left as it is");
  } else {
    status = LookAtTarget(job, present, same);
    if (!status.ok() || same) return status;
  }

  TempFile temp;
  status = WriteCopy(job, options, temp);
  if (!status.ok()) return status;
  seam::At(testing::Moment::BeforePlacement);
  if (options.noReplace) return PlaceAsNew(job, temp);
  const SysError moved = win::Move(temp.path, job.targetPath, MOVEFILE_REPLACE_EXISTING | job.writeThrough);
  if (moved.failed()) return SystemFailure(moved, job.target, "cannot put the copy in place");
  temp.Release();
  return Status::Ok();
}

Status CopyFileBackingUp(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                         std::string_view dstName, std::string_view backUpName, std::string& keptAs,
                         const CopyOptions& options) {
  keptAs.clear();
  Status status = CheckCopyName(backUpName, dstDir);
  if (!status.ok()) return status;
  CopyJob job;
  bool ready = false;
  status = Prepare(srcDir, srcName, dstDir, dstName, options, job, ready);
  if (!ready) return status.ok() ? PlanCopy(job, dstDir, dstName, false, backUpName, &keptAs) : status;
  bool present = false, same = false;
  status = LookAtTarget(job, present, same);
  if (!status.ok() || same) return status;

  TempFile temp;
  status = WriteCopy(job, options, temp);
  if (!status.ok()) return status;
  return PlaceKeepingReplaced(job, backUpName, temp, keptAs, options.newcomersKept);
}

}  // namespace velos
