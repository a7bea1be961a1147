// The dry-run switch and its plan: one flag for the process, read by every operation that changes the
// disk, and what a dry run would have made so far, which the checks and changes of the same run see.
#include <atomic>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "VELOS.h"
#include "VELOSCopyNames.h"
#include "VELOSDryRunPlan.h"
#include "VELOSStatusText.h"

namespace velos {
namespace {

std::atomic<bool> dryRun{false};

// The planned entries by their real forms (velos::RealPath of the name in its folder), so that an entry
// planned under one name of its folder is met under any other (a link, a drive letter, another letter case
// where names ignore it).
class Plan {
 public:
  static Plan& Instance() {
    static Plan plan;
    return plan;
  }
  // The canonical form of a path, through which the plan's callers name entries.
  static bool Key(std::string_view windowsPath, std::string& key) {
    return CanonicalWindowsPath(windowsPath, key).ok();
  }
  bool Find(std::string_view windowsPath, EntryInfo& info) {
    std::string id;
    if (!RealPath(windowsPath, id, /*followLast=*/false).ok()) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _entries.find(id);
    if (found == _entries.end()) return false;
    info = found->second;
    return true;
  }
  // A planned entry gets an identity of its own, which no file on the disk has (device 0).
  void Put(std::string_view windowsPath, EntryInfo info) {
    std::string id;
    if (!RealPath(windowsPath, id, /*followLast=*/false).ok()) return;
    std::lock_guard<std::mutex> lock(_mutex);
    info.device = 0;
    info.inode = ++_made;
    _entries[id] = info;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
  }

 private:
  std::mutex _mutex;
  std::unordered_map<std::string, EntryInfo> _entries;
  std::uint64_t _made = 0;
};

std::string Join(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path.append(name);
}

// The folder that holds a canonical path ("C:\\" for "C:\\x").
std::string_view ParentOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 2 ? 3 : slash);
}

// The state of a path as the run would find it: planned, else on the disk, links followed.
EntryInfo StateOf(std::string_view windowsPath, AccessChecks checks) {
  EntryInfo info;
  if (!GetEntryInfo(windowsPath, info, checks).ok()) info = EntryInfo{};
  return info;
}

// What bears the name itself, a link not followed (planned, else on the disk).
EntryInfo EntryAt(std::string_view windowsPath) {
  EntryInfo info;
  if (!GetEntryInfoNoFollow(windowsPath, info).ok()) info = EntryInfo{};
  return info;
}

// An entry planned as a regular file, or a folder, that the copies and checks of the run will meet.
EntryInfo PlannedEntry(EntryKind kind, std::uint64_t size, bool ownerWritable) {
  EntryInfo info;
  info.kind = kind;
  info.size = size;
  info.ownerWritable = ownerWritable;
  info.callerWritable = ownerWritable;
  info.callerReadable = true;
  return info;
}

// Why the system finds no folder at a path that holds none: a file on the way (ENOTDIR), else ENOENT.
int MissingFolderError(std::string_view canonical) {
  for (std::string_view above = ParentOf(canonical); !above.empty(); above = ParentOf(above)) {
    const EntryInfo info = StateOf(above, AccessChecks::None);
    if (info.kind == EntryKind::Directory) return ENOENT;
    if (info.kind != EntryKind::None) return ENOTDIR;
    if (above.size() <= 3) break;
  }
  return ENOENT;
}

// A planned folder takes anything; one on the disk as its access says.
bool CreatableIn(std::string_view windowsDir) {
  EntryInfo planned;
  return dryrun::Planned(windowsDir, planned) || MayCreateIn(windowsDir);
}

}  // namespace

void SetDryRun(bool on) {
  dryRun.store(on, std::memory_order_relaxed);
  dryrun::Clear();
}
bool IsDryRun() {
  return dryRun.load(std::memory_order_relaxed);
}

namespace dryrun {

bool Planned(std::string_view windowsPath, EntryInfo& info) {
  return Plan::Instance().Find(windowsPath, info);
}

Status MakeDirectory(std::string_view windowsPath) {
  std::string key;
  if (!Plan::Key(windowsPath, key)) return Failure(EINVAL, windowsPath, "cannot create the directory");
  if (StateOf(key, AccessChecks::None).kind == EntryKind::Directory) return Status::Ok();
  // A file, or a link that leads to no folder (dangling or not), keeps the name.
  if (EntryAt(key).kind != EntryKind::None)
    return Failure(EEXIST, windowsPath, "cannot create the directory: a file of that name exists");
  const EntryInfo parent = StateOf(ParentOf(key), AccessChecks::None);
  if (parent.kind != EntryKind::Directory)
    return ErrnoFailure(parent.kind == EntryKind::None ? MissingFolderError(ParentOf(key)) : ENOTDIR,
                        windowsPath, "cannot create the directory");
  if (!CreatableIn(ParentOf(key))) return ErrnoFailure(EACCES, windowsPath, "cannot create the directory");
  Plan::Instance().Put(key, PlannedEntry(EntryKind::Directory, 0, true));
  return Status::Ok();
}

bool PlannedAsSource(std::string_view windowsPath, PlannedSource& source) {
  EntryInfo planned;
  if (!Planned(windowsPath, planned) || planned.kind != EntryKind::Regular) return false;
  source.size = planned.size;
  source.ownerWritable = planned.ownerWritable;
  source.device = planned.device;
  source.inode = planned.inode;
  source.modifiedNs = planned.modifiedNs;
  return true;
}

Status Copy(std::string_view dstDir, std::string_view dstName, const PlannedSource& source, bool noReplace,
            std::string_view backUpName, std::string* keptAs) {
  const std::string target = Join(dstDir, dstName);
  const EntryInfo folder = StateOf(dstDir, AccessChecks::None);
  std::string canonicalDir;
  if (folder.kind == EntryKind::None)
    return ErrnoFailure(Plan::Key(dstDir, canonicalDir) ? MissingFolderError(canonicalDir) : ENOENT, dstDir,
                        "cannot open the directory");
  if (folder.kind != EntryKind::Directory) return ErrnoFailure(ENOTDIR, dstDir, "cannot open the directory");
  if (!CreatableIn(dstDir)) return ErrnoFailure(EACCES, target, "cannot create a temporary file beside it");
  std::string key;
  if (!Plan::Key(target, key)) return Failure(EINVAL, target, "cannot put the copy in place");
  const EntryInfo present = EntryAt(key);
  if (present.kind != EntryKind::None && noReplace)
    return Failure(EEXIST, target, "already exists and is left as it is");
  // The source itself at the target name (a hard link, a link to it, or the same planned file).
  const EntryInfo followed = present.link ? StateOf(key, AccessChecks::None) : present;
  if (followed.kind == EntryKind::Regular && followed.device == source.device &&
      followed.inode == source.inode)
    return Status::Ok();
  if (present.kind == EntryKind::Directory) {
    return keptAs != nullptr
               ? Failure(EISDIR, target, "cannot put the copy in place: a directory holds the name")
               : ErrnoFailure(EISDIR, target, "cannot put the copy in place");
  }
  if (keptAs != nullptr && present.kind != EntryKind::None) {
    for (int number = 0; number <= kMostNumberedBackUps; ++number) {
      const std::string name = BackUpCandidate(backUpName, number);
      std::string backUpKey;
      if (!Plan::Key(Join(dstDir, name), backUpKey))
        return Failure(EINVAL, target, "cannot keep the replaced file");
      if (EntryAt(backUpKey).kind != EntryKind::None) continue;
      Plan::Instance().Put(backUpKey, present);
      *keptAs = name;
      break;
    }
    if (keptAs->empty()) {
      return Failure(EEXIST, Join(dstDir, backUpName),
                     "cannot keep the replaced file: every back-up name of it is taken");
    }
  }
  EntryInfo copy = PlannedEntry(EntryKind::Regular, source.size, source.ownerWritable);
  copy.modifiedNs = source.modifiedNs;
  Plan::Instance().Put(key, copy);
  return Status::Ok();
}

void Clear() {
  Plan::Instance().Clear();
}

}  // namespace dryrun
}  // namespace velos
