// The only door to the operating system. Every file-system, time, case-mapping and module-loading call of
// the platform goes through these functions; one back-end per OS implements them (POSIX and Win32).
//
// Paths handed in are Windows paths in UTF-8: a drive letter and backslashes ("C:\data\a.model"), a
// root-relative path ("\data\a.model", on the drive of the current directory) or a relative one ("a.model",
// against the current directory). Forward slashes are accepted as separators, as Windows accepts them.
// On Linux the drive map turns a drive letter into a folder: by default Z: is "/", and the host can map
// more drives. A native name that cannot be written as a Windows path component (it holds a backslash, or
// it is "." or "..") is refused, never reinterpreted.
//
// Functions return a Status: ok, or a failure with the errno-style code and a sentence saying what went
// wrong. Nothing here throws.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VELOSExport.h"

namespace velos {

struct [[nodiscard]] Status {
  int code = 0;         // 0 on success, else an errno value (EINVAL for a path that cannot be translated)
  std::string message;  // empty on success; otherwise names the path and what is wrong
  bool ok() const { return code == 0; }
  static Status Ok() { return {}; }
};

// ---- Drive map and path translation --------------------------------------------------------------

// Maps drive letter `letter` (A-Z, either case) to the native folder `root` (absolute). Z: is "/" until
// redefined. Returns a failure for a letter out of range or a root that is not absolute. On Windows the
// drive letters are the system's own: MapDrive always fails (ENOTSUP) and ResetDriveMap does nothing.
VEL_OS_EXPORT Status MapDrive(char letter, const std::string& root);
// Restores the default map (only Z: -> "/").
VEL_OS_EXPORT void ResetDriveMap();

// Lexical canonical Windows form: absolute (a drive letter, a colon, a backslash), single backslashes,
// "." and ".." resolved, no trailing backslash except on a drive root ("C:\"). Relative and root-relative
// paths are resolved against the current directory. Does not touch the disk. Fails for an empty path and
// for a UNC or device path ("\\server\share", "\\?\..."). On Windows the system resolves it
// (GetFullPathNameW: the current directory of each drive, trailing dots and spaces dropped) and a reserved
// device name ("NUL", "C:\x\CON") is refused as a device.
VEL_OS_EXPORT Status CanonicalWindowsPath(std::string_view path, std::string& out);

// Windows path (any form accepted above) -> native path. On Windows the native path is the canonical
// Windows path itself; on Linux the drive map applies (the longest root wins when translating back).
VEL_OS_EXPORT Status ToNative(std::string_view windowsPath, std::string& native);

// Native path -> canonical Windows path. Fails when a component holds a backslash, when the path is not
// under any mapped drive, or when it is empty. A relative native path is taken against the current directory.
VEL_OS_EXPORT Status FromNative(std::string_view nativePath, std::string& windowsPath);

// The current directory in canonical Windows form.
VEL_OS_EXPORT Status CurrentDirectory(std::string& windowsPath);

// True when `name` is one safe file-name component: not empty, not "." or "..", no "\" "/" or NUL, and at
// most 255 bytes.
VEL_OS_EXPORT bool IsSafeComponent(std::string_view name);

// ---- File information -------------------------------------------------------------------------------

enum class EntryKind { None, Regular, Directory, Other };

struct EntryInfo {
  EntryKind kind = EntryKind::None;  // None: nothing there (not an error)
  bool ownerWritable = false;        // the owner's write bit (on Windows: not read-only)
  bool callerWritable = false;       // the calling process may write it
  bool callerReadable = false;       // the calling process may read it
  std::uint64_t size = 0;
  std::uint64_t device = 0, inode = 0;  // identity of the file, for "same file" tests
  std::int64_t modifiedNs = 0;          // its modification time, in nanoseconds since the epoch
  bool link = false;                    // (GetEntryInfoNoFollow) a symbolic link is at the path itself
  // The write check found the file system mounted read-only (EROFS), whatever the rights (POSIX).
  bool readOnlySystem = false;
};

// The access checks that GetEntryInfo makes besides its stat. Each costs a system call, so a caller that
// needs only the kind (or the owner's write bit) asks for none. The caller fields of a check not made
// stay false.
enum class AccessChecks { None, Read, Write, ReadWrite };

// One stat-family call (plus the access checks asked for); follows symbolic links. A missing entry is
// success with kind None; a path that cannot be translated or an I/O error is a failure.
VEL_OS_EXPORT Status GetEntryInfo(std::string_view windowsPath, EntryInfo& info,
                                  AccessChecks checks = AccessChecks::ReadWrite);

// What is at the path itself: one lstat-family call and no access check. A symbolic link there is not
// followed: it is kind Other with `link` true, dangling or not (links on the way to it are followed); a
// junction counts as one on Windows. In a dry run, an entry the run planned answers as planned.
VEL_OS_EXPORT Status GetEntryInfoNoFollow(std::string_view windowsPath, EntryInfo& info);

// True when the caller may create entries in the folder `windowsDir` (one access check): what the system
// grants this process, not what the mode bits say (root may create in a folder without its write bit).
VEL_OS_EXPORT bool MayCreateIn(std::string_view windowsDir);

// The real form of a path, for telling whether two paths name one entry, or one lies in the other: the
// native path with the drive map applied and, in the part of the path that exists, every symbolic link
// (and on Windows every junction and drive alias) followed; the levels that do not exist yet follow as
// written. On Windows, whose names ignore letter case, the whole text is case folded. With `followLast`
// false, the last component is taken as it is named, even where a link bears it (the real form of a name in
// a folder, which a copy replaces rather than follows). Fails for a path that cannot be translated.
VEL_OS_EXPORT Status RealPath(std::string_view windowsPath, std::string& realPath, bool followLast = true);

// True when the caller may read what `windowsPath` names (links followed): one access check and no stat.
// False says nothing more (nothing there, no right, a path that cannot be translated): GetEntryInfo tells.
VEL_OS_EXPORT bool MayRead(std::string_view windowsPath);

// While an object lives, the calls of each copy of the calling thread are made relative to a handle of the
// target's folder, kept open (a few folders at a time, the most recently used), instead of walking the whole
// path at each: one name is looked up where a path of many levels was. A folder is opened the first time a
// copy works in it; a handle that cannot be had leaves the call on the whole path. Each copy first looks at
// its folder by the whole path and drops the handle unless the same folder is still there, and lookups
// (GetEntryInfo, GetEntryInfoNoFollow, MayRead) are made by whole paths, dropping the handle of a folder they
// look at unless it is the same folder: a folder replaced at its path (renamed away and made again) is never
// worked or looked in through the old one's handle. With Lookups::OncePerPath, each path is looked at once
// while the object lives: a later GetEntryInfo of it that asks for no check not made gets the first answer,
// and a MayRead the answer of the read check made there (a check made later joins the answer); for phases
// that only look (nothing is changed on disk while the object lives, by this process or for it). The handles
// are closed when the object goes. An object made while another lives on the thread stands in for it until
// it goes. A process forked while one lives has its copy. On Windows whole paths are used and the object
// does nothing.
class VEL_OS_EXPORT FolderHandles {
 public:
  enum class Lookups { Fresh, OncePerPath };
  explicit FolderHandles(Lookups lookups = Lookups::Fresh);
  ~FolderHandles();
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  struct Kept;  // the back-end's handles

 private:
  std::unique_ptr<Kept> _kept;
};

struct DirectoryEntry {
  std::string name;                  // the native name, as UTF-8 (shown as it is when it is not translatable)
  EntryKind kind = EntryKind::None;  // links are followed; a dangling link is Other
  bool translatable = true;          // false when the name cannot be a Windows path component
  bool link = false;                 // a symbolic link (on Windows, a symbolic link or a junction)
};

// The entries of a directory but "." and "..", sorted by name (byte order). Fails when the path cannot be
// translated or is no readable directory.
VEL_OS_EXPORT Status ListDirectory(std::string_view windowsDir, std::vector<DirectoryEntry>& entries);

// Reads a whole regular file of at most `maxBytes` bytes. Anything else is refused at once, without waiting
// for data: a pipe, a device or a folder (EINVAL, "is not a regular file"), a larger file (EFBIG).
VEL_OS_EXPORT Status ReadRegularFile(std::string_view windowsPath, std::uint64_t maxBytes,
                                     std::string& content);

// Whether two regular files hold the same bytes: both read, a block at a time, until they differ. A path that
// is no regular file (a link at the second is not followed) gives false. Fails when either cannot be read.
VEL_OS_EXPORT Status SameContent(std::string_view windowsPathA, std::string_view windowsPathB, bool& same);

// ---- Changing the disk ---------------------------------------------------------------------------------

// Creates one directory. Success when the directory exists afterwards (created now or already there as a
// directory). Does nothing and succeeds in dry-run mode.
VEL_OS_EXPORT Status MakeDirectory(std::string_view windowsPath);

// What a copy left at the target's name: the size and modification time of the source, which the copy keeps
// (a copy onto the file itself leaves the file as it is).
struct CopiedFile {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
};

struct CopyOptions {
  bool durable = false;  // sync the copy before it takes the target's name (the name: SyncDirectories)
  bool noReplace =
      false;  // take the target name only if it is still free (EEXIST otherwise, nothing changed)
  CopiedFile* copied = nullptr;  // receives what the copy left, when it succeeds
  // CopyFileBackingUp: receives, in the order given, the back-up names of the newcomers, the entries that
  // took the target's name after the one it found there had its back-up name and before the copy took the
  // name (another run's copy); each is kept under a back-up name of its own, even when the copy then fails.
  std::vector<std::string>* newcomersKept = nullptr;
};

// Copies srcDir\srcName to dstDir\dstName so that the target holds either its complete old content or its
// complete new content at every instant: a temporary file in the target directory, filled by the fastest
// means (reflink, copy_file_range, then a large-buffer loop; the holes of a sparse source stay holes), size
// checked, modification time and permission bits of the source kept, then given the target's name in one
// step. On Linux the temporary file is unnamed where the file system allows it (it is then linked under a new
// target's name, and a kill leaves nothing); otherwise it bears the reserved prefix TempPrefix(), is locked
// by its run while it exists, and is renamed to the target. On failure the temporary file is removed and the
// target is as it was. A source whose size, modification time or change time differs after its copy from
// what it was before is copied again, a few times, then the copy fails (EAGAIN, "the source changed while it
// was copied"): a torn copy never takes the name.
//
// With options.noReplace the name is taken only if nothing bears it at the final step (a no-replace rename or
// link): a name taken in the meantime, by a file, a folder or a symbolic link (dangling or not), fails with
// EEXIST "already exists and is left as it is" and nothing is changed. Without it, what bears the name (a
// file, or a symbolic link, which is replaced and never followed) is replaced; a folder is refused (EISDIR).
// Copying a file onto itself (same device and inode) succeeds and changes nothing. Both names must be safe
// components. Does nothing and succeeds in dry-run mode (after checking that the source exists).
// On Windows: the content goes through the large-buffer loop while the source is held open against writers,
// the read-only attribute and the times of the source are kept, "the same file" is the same volume and file
// index (so another letter case of the name is the file itself), a read-only target is refused (EACCES), and
// `durable` flushes the copy and renames with write-through.
VEL_OS_EXPORT Status CopyFile(std::string_view srcDir, std::string_view srcName, std::string_view dstDir,
                              std::string_view dstName, const CopyOptions& options = {});

// As CopyFile replacing the target (options.noReplace is ignored), the entry it replaces being kept in the
// target directory under backUpName, or, when that name is taken, under the first free one of backUpName.1,
// backUpName.2, ... (at most 9999): the replaced entry itself takes that name (a link), then the copy and the
// target exchange names in one step, so that whatever bore the name at that instant is what is replaced, and
// the temporary name left to it goes; a newcomer that took the name between the two steps gets a back-up
// name of its own. The back-up is exactly what was replaced, keeps its owner, mode and times, and shares no
// inode with a live file; a kill at any instant leaves the replaced file under the target name or its
// back-up name, never only under a temporary name that a later run would remove. `keptAs` receives the
// back-up name given first, or stays empty when nothing bore the target name (the copy then took it as a new
// file); options.newcomersKept the names given after it. The last name given holds what the copy replaced.
// When the back-up name cannot be given the target is left as it was and the call fails. Copying a file onto
// itself changes nothing and keeps no back-up. On Windows, where no exchange exists, see RELIABILITY.md for
// the order of the steps and what a failure between them leaves.
VEL_OS_EXPORT Status CopyFileBackingUp(std::string_view srcDir, std::string_view srcName,
                                       std::string_view dstDir, std::string_view dstName,
                                       std::string_view backUpName, std::string& keptAs,
                                       const CopyOptions& options = {});

// Putting a run back (plmbatch undo). Each is one step of the system, which a kill leaves done or not done.
// MoveReplacing gives the entry at `fromWindowsPath` the name `toWindowsPath` in the same folder, replacing
// the file (or link) there; RemoveFile removes a file or a link (never a folder); RemoveEmptyFolder removes
// a folder only when it holds nothing (ENOTEMPTY otherwise, nothing changed).
VEL_OS_EXPORT Status MoveReplacing(std::string_view fromWindowsPath, std::string_view toWindowsPath);
VEL_OS_EXPORT Status RemoveFile(std::string_view windowsPath);
VEL_OS_EXPORT Status RemoveEmptyFolder(std::string_view windowsPath);

// Makes the names that earlier copies took durable: syncs each given directory and each directory above it,
// once each (a directory that does not exist is skipped), so that the folders a run created are kept too.
// Only these directories are flushed, not the rest of their file system. A durable copy's content is on the
// disk before it takes its name, so after a crash the target holds its old file or the complete new one;
// once this succeeds, the new one. On Windows a durable copy's rename is written through already: nothing to
// do.
VEL_OS_EXPORT Status SyncDirectories(const std::vector<std::string>& windowsDirs);

// The prefix of the temporary files that CopyFile makes in a target directory.
VEL_OS_EXPORT const char* TempPrefix();

// Removes, in `windowsDir`, the temporary files with the reserved prefix that a process left behind when it
// was killed; answers how many were removed. Other files are never touched. A temporary file belongs to its
// run while that run holds a lock on it (an open-file-description lock on Linux, taken when it is created;
// on Windows the open handle forbids its deletion): a locked one is left alone, whatever process or machine
// holds it.
VEL_OS_EXPORT int RemoveStaleTemporaries(std::string_view windowsDir);

// Dry run: when on, MakeDirectory and CopyFile check their inputs but change nothing on disk.
VEL_OS_EXPORT void SetDryRun(bool on);
VEL_OS_EXPORT bool IsDryRun();

// ---- The program's own files ------------------------------------------------------------------------
// The files that the program reads and writes for itself, beside the documents of a batch: its catalogs, its
// trace and its report. They are named by native paths (an argument of the command line, a folder beside the
// program), to which no drive map applies, and a dry run writes them as a run does.

// ReadRegularFile for a native path: a whole regular file of at most `maxBytes` bytes, anything else refused
// at once.
VEL_OS_EXPORT Status ReadNativeFile(const std::string& nativePath, std::uint64_t maxBytes,
                                    std::string& content);

// Makes `content` the whole of the file at `nativePath` so that the name holds the file's old content or the
// complete new one at every instant, by the means of CopyFile: a temporary file beside it, written, then
// given the name in one step. A kill leaves at most a temporary file with the reserved prefix, which
// RemoveStaleTemporaries removes. What bears the name is replaced (a symbolic link itself, not what it leads
// to); a folder is refused. A new file gets the permissions that the process gives new files.
VEL_OS_EXPORT Status WriteWholeFile(const std::string& nativePath, std::string_view content);

// WriteWholeFile of a content made in pieces, never whole in memory: `produce` hands each piece to `write`
// in order and answers the first failure (its own or write's), and the file takes the name only when it
// succeeds. It may be called a second time, from the start, when the first file could not take the name.
using ContentWriter = std::function<Status(std::string_view piece)>;
using ContentProducer = std::function<Status(const ContentWriter& write)>;
VEL_OS_EXPORT Status WriteWholeFileFrom(const std::string& nativePath, const ContentProducer& produce);

// A regular file of at most `maxBytes` bytes at a native path, read from its start a block at a time;
// anything else is refused at Open, as ReadNativeFile refuses it. Closed when the object goes.
class ReadStream;
class VEL_OS_EXPORT NativeFileReader {
 public:
  NativeFileReader();
  ~NativeFileReader();
  NativeFileReader(const NativeFileReader&) = delete;
  NativeFileReader& operator=(const NativeFileReader&) = delete;
  Status Open(const std::string& nativePath, std::uint64_t maxBytes);
  // Up to `capacity` bytes; `read` is 0 at the end. More than `maxBytes` in all (a file that grew) fails.
  Status Read(char* buffer, std::size_t capacity, std::size_t& read);

 private:
  std::unique_ptr<ReadStream> _stream;
  std::string _path;
  std::uint64_t _left = 0;
};

// A file that lines are appended to (the trace): created when missing, never truncated, each Append one
// write at its end. Closed when the object goes.
class VEL_OS_EXPORT AppendFile {
 public:
  AppendFile();
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  // Opens `nativePath` for appending; the file open before is closed when this succeeds.
  Status Open(const std::string& nativePath);
  Status Append(std::string_view text);
  bool IsOpen() const { return _open != nullptr; }
  void Close();

 private:
  struct Opened;  // the open file, as the back-end holds it
  std::unique_ptr<Opened> _open;
};

// ---- Text -------------------------------------------------------------------------------------------

// Unicode upper-casing and case folding of UTF-16 text. On Linux ICU's full mappings (the length may change:
// "ß" upper-cases to "SS"); on Windows the system's linguistic casing, one character for one ("ß" stays),
// and folding as the lower case of the upper case, which is what Windows equates when it ignores case.
VEL_OS_EXPORT std::u16string ToUpper(std::u16string_view text);
VEL_OS_EXPORT std::u16string FoldCase(std::u16string_view text);
// A file name (UTF-8) as this system's file names compare: case folded on Windows, as it is elsewhere.
VEL_OS_EXPORT std::string ComparedName(std::string_view name);

// ---- Time -------------------------------------------------------------------------------------------

VEL_OS_EXPORT std::int64_t Now();  // seconds since the epoch
// In the time zone of the process (TZ on Linux; the system's on Windows). Zero fields out of range.
VEL_OS_EXPORT std::tm LocalTime(std::int64_t secondsSinceEpoch);

// ---- Process environment and modules --------------------------------------------------------------------

// Reads an environment variable; false when it is not set.
VEL_OS_EXPORT bool GetEnvironmentVariable(const std::string& name, std::string& value);

// True when standard output (1) or standard error (2) is a terminal.
VEL_OS_EXPORT bool IsTerminal(int stream);

// The native path of the running executable.
VEL_OS_EXPORT Status ExecutablePath(std::string& nativePath);

// From now on a write past the process's file-size limit (ulimit -f) fails with EFBIG ("File too large")
// instead of ending the process by SIGXFSZ: the copy that would pass it fails alone, and the process, its
// workers and the programs it starts go on. Windows has no such limit: nothing to do.
VEL_OS_EXPORT void FailWritesPastTheFileSizeLimit();

// Loads a shared library by native path and keeps it loaded for the life of the process.
VEL_OS_EXPORT Status LoadLibrary(const std::string& nativePath, void*& handle);
VEL_OS_EXPORT void* FindSymbol(void* handle, const char* name);

// ---- Stop requests ---------------------------------------------------------------------------------------

// The numbers of the two stop requests, as StopRequests::Requested() answers them and WorkerGroup::Signal()
// takes them.
inline constexpr int kInterruptRequest = 2;
inline constexpr int kTerminationRequest = 15;

// While an object lives, an interrupt (SIGINT; Ctrl-C on Windows) or a termination request (SIGTERM;
// Ctrl-Break, closing the console, logging off or shutting down on Windows) does not end the process: it is
// recorded, and the program ends its work where it can and asks Requested() when it may stop. A second
// request ends the process at once (by that signal on POSIX, with exit code 128 + its number on Windows). A
// signal the process was started with ignored (nohup, a background job) stays ignored. The destructor
// restores the earlier handling. One object at a time in a process: the requests are a process's own.
class VEL_OS_EXPORT StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;
  // 0 while none came; else the signal number of the first request: 2 (interrupt) or 15 (termination).
  int Requested() const;

 private:
  struct Earlier;  // the handling in place before, as the back-end keeps it
  std::unique_ptr<Earlier> _earlier;
};

// ---- Worker processes --------------------------------------------------------------------------------

// Worker processes: copies of the running process, each running one function and sending messages (byte
// strings, each whole) to the process that started them, which waits for them all at once. On POSIX a
// worker is a fork of the caller, which must run one thread and should flush its output streams first; the
// worker runs in a process group of its own (a terminal's interrupt reaches the parent alone, which hands a
// stop request on with Signal), is killed when the parent dies, and leaves by _exit, running none of the
// parent's exit handlers. On Windows no copy of a process can be made: Available() is false and Start fails
// (ENOTSUP); a worker there is the running program started again (StartProgram), which takes its input and
// sender with TakeWorkerChannel, has no console (a Ctrl-C reaches the parent alone) and is killed when the
// parent dies. Signal reaches such a worker as one of its own StopRequests.
class VEL_OS_EXPORT WorkerGroup {
 public:
  // Sends one message to the parent; false when it cannot (the parent is gone).
  using Send = std::function<bool(std::string_view message)>;
  struct Event {
    enum class Kind { Message, Interrupted, AllEnded } kind = Kind::AllEnded;
    int worker = -1;      // the sender's number, from 0 in the order started (Message)
    std::string message;  // (Message)
  };

  WorkerGroup();
  // Kills each worker not waited for and waits for it.
  ~WorkerGroup();
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;

  static bool Available();
  // Starts a worker in which iWork runs with a sender; its answer is the worker's exit code.
  Status Start(const std::function<int(const Send&)>& iWork);
  // Whether StartProgram can start workers here (Windows).
  static bool ProgramsAvailable();
  // Starts the running program again as a worker, with iArguments after its name, given iInput.
  Status StartProgram(const std::vector<std::string>& iArguments, const std::string& iInput);
  // Waits for the next message of any worker, or until a signal interrupts the wait (Interrupted: the caller
  // looks at its stop requests), or until every worker has ended its sending (AllEnded).
  Status Next(Event& oEvent);
  // Sends signal iSignal (the number of a stop request: 2 or 15) to each worker not waited for.
  void Signal(int iSignal);
  // Waits for every worker to end; each one's exit code, or 128 + the signal that ended it, in start order.
  Status WaitAll(std::vector<int>& oExitCodes);

 private:
  struct State;  // the back-end's processes and pipes
  std::unique_ptr<State> _state;
};

// In a worker that StartProgram started: the input its parent gave and the sender of its messages. Call it
// once, where the process's StopRequests lives. Fails where the process was started otherwise.
VEL_OS_EXPORT Status TakeWorkerChannel(std::string& oInput, WorkerGroup::Send& oSend);

// ---- Test seam ------------------------------------------------------------------------------------------
// Compiled in when VEL_TEST_SEAMS is defined: makes the Nth call of one kind of operation fail with a chosen
// errno, or answers an access check with "denied", so that tests reach failures the real system will not
// give on demand. Every counter is per process.
namespace testing {
// Every call that the back-ends make to the file system is of one kind. TempFile: the creation of an unnamed
// temporary file (Linux); failing it with EOPNOTSUPP makes the copy use a named temporary file, as on a file
// system without unnamed files. LinkByDescriptor: the naming of an unnamed file by its descriptor (Linux);
// failing it with ENOENT makes the copy name the file through /proc, as where the kernel refuses the first
// way. Link fails either way. Seek, Truncate, Lock and Close are POSIX calls with no counterpart in the Win32
// back-end, which sets a file's size, holds a temporary file and closes a handle in other ways.
enum class Op {
  Open,              // open, openat; CreateFileW
  Read,              // read; ReadFile
  Write,             // write; WriteFile
  CopyRange,         // copy_file_range, the FICLONE reflink
  Sync,              // fsync, of files and folders; FlushFileBuffers
  Rename,            // rename, renameat2; MoveFileExW
  MakeDir,           // mkdir; CreateDirectoryW
  Link,              // linkat
  Stat,              // stat, lstat, fstat, fstatat; GetFileInformationByHandle
  AccessRead,        // faccessat(R_OK); an open for reading
  AccessWrite,       // faccessat(W_OK); an open for writing
  TempFile,          // open(O_TMPFILE)
  LinkByDescriptor,  // linkat(AT_EMPTY_PATH)
  Unlink,            // unlink, unlinkat; DeleteFileW
  SetMode,           // fchmod; SetFileAttributesW
  SetTimes,          // futimens; SetFileInformationByHandle
  ListDir,           // opendir, fdopendir and the open of the folder; FindFirstFileExW
  ReadDir,           // readdir; FindNextFileW
  Seek,              // lseek (POSIX)
  Truncate,          // ftruncate (POSIX)
  Lock,              // fcntl's open-file-description locks (Linux)
  Close,             // close, when its result is asked for (POSIX)
  CurrentDir,        // getcwd; GetCurrentDirectoryW
  ProgramPath,       // readlink of /proc/self/exe; GetModuleFileNameW
  Folder             // the open of a folder kept by FolderHandles (POSIX); the calls in it use its whole path
};
// Fail the `nth` (1-based) call of `op` from now on with `error`; `nth` 0 clears the fault for `op`.
// With `sticky`, every call from the nth on fails.
VEL_OS_EXPORT void FailNth(Op op, int nth, int error, bool sticky = false);
VEL_OS_EXPORT void ClearFaults();
// How many calls of `op` were made since the last ClearFaults().
VEL_OS_EXPORT int CallCount(Op op);
// The instants of a copy at which a test can act, as another process would: just before each step that
// would give the finished temporary file the target's name (after every check a caller made; an unnamed
// file refused by a taken name meets it again before the rename of its temporary name), and just after the
// source's content was read, before it is looked at again; and, in a copy that keeps what it replaces, just
// after the entry at the target's name got its back-up name, before the copy takes the name.
enum class Moment { BeforePlacement, AfterSourceRead, AfterBackUpName };
// Runs `hook` at the next `moment` of a copy, once, then forgets it; an empty hook clears it.
VEL_OS_EXPORT void AtNext(Moment moment, std::function<void()> hook);
}  // namespace testing

}  // namespace velos
