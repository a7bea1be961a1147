// The folder handles of a thread: a few folders kept open, the least recently used one closed for a new one,
// and, for phases that only look, the answer of each path's lookup.
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "VELOSFolderHandles.h"
#include "VELOSSyscalls.h"
#include "VELOSUniqueFd.h"

namespace velos {

struct FolderHandles::Kept {
  struct Folder {
    std::string path;
    UniqueFd fd;
    unsigned lastUse = 0;
    bool identified = false;  // dev and ino known (asked only when the folder's path is looked at)
    // Its path was looked at and found to be this folder since the last operation began in it.
    bool confirmed = false;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  // Enough for the folders of one document's calls (its source's, its target's and the one above it).
  std::array<Folder, 8> folders;
  unsigned clock = 0;
  // What a GetEntryInfo answered for a path, packed: a phase that looks at every document keeps one a
  // document. The map's key is a hash of the path and `tell` another one, so that two paths that share the
  // first are told apart; no copy of the path is kept.
  struct Answer {
    std::uint64_t tell = 0;
    std::uint64_t size = 0, device = 0, inode = 0;
    std::int64_t modifiedNs = 0;
    EntryKind kind = EntryKind::None;
    bool ownerWritable = false, callerWritable = false, callerReadable = false, readOnlySystem = false;
    AccessChecks checks = AccessChecks::None;  // the checks made
  };
  bool oncePerPath = false;
  std::unordered_map<std::uint64_t, Answer> answers;  // while oncePerPath
  // The answer asked for last: a document's calls follow each other on one path, so most are found here
  // without hashing the path (the map's elements stay where they are while it grows).
  std::string lastPath;
  Answer* last = nullptr;
  Kept* outer = nullptr;  // the object that was active before this one

  Folder* Find(std::string_view path) {
    for (Folder& folder : folders) {
      if (folder.fd.valid() && folder.path == path) return &folder;
    }
    return nullptr;
  }

  // The handle of the folder `path`, opened now if it is not kept; -1 when it cannot be had.
  int HandleOf(std::string_view path) {
    Folder* folder = Find(path);
    if (folder == nullptr) {
      folder = &folders[0];
      for (Folder& candidate : folders) {
        if (!candidate.fd.valid()) {
          folder = &candidate;
          break;
        }
        if (candidate.lastUse < folder->lastUse) folder = &candidate;
      }
      folder->path.assign(path);
      folder->identified = false;
      folder->confirmed = false;
      folder->fd = UniqueFd(sys::OpenFolder(folder->path.c_str()));
      if (!folder->fd.valid()) return -1;
    }
    folder->lastUse = ++clock;
    return folder->fd.get();
  }
};

namespace {

thread_local FolderHandles::Kept* active = nullptr;

bool ChecksRead(AccessChecks checks) {
  return checks == AccessChecks::Read || checks == AccessChecks::ReadWrite;
}

bool ChecksWrite(AccessChecks checks) {
  return checks == AccessChecks::Write || checks == AccessChecks::ReadWrite;
}

// Whether `checks` asks for nothing that `made` did not check.
bool Covers(AccessChecks made, AccessChecks checks) {
  return (!ChecksRead(checks) || ChecksRead(made)) && (!ChecksWrite(checks) || ChecksWrite(made));
}

// FNV-1a: independent of std::hash, for telling apart two paths with the same std::hash.
std::uint64_t Tell(std::string_view path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

FolderHandles::Kept::Answer* AnswerOf(std::string_view path) {
  if (active == nullptr || !active->oncePerPath) return nullptr;
  if (active->last != nullptr && active->lastPath == path) return active->last;
  const auto found = active->answers.find(std::hash<std::string_view>{}(path));
  if (found == active->answers.end() || found->second.tell != Tell(path)) return nullptr;
  active->lastPath.assign(path);
  active->last = &found->second;
  return active->last;
}

FolderHandles::Kept::Answer Packed(std::string_view path, AccessChecks checks, const EntryInfo& info) {
  return {Tell(path), info.size,          info.device,         info.inode,          info.modifiedNs,
          info.kind,  info.ownerWritable, info.callerWritable, info.callerReadable, info.readOnlySystem,
          checks};
}

EntryInfo Unpacked(const FolderHandles::Kept::Answer& answer) {
  EntryInfo info;
  info.kind = answer.kind;
  info.ownerWritable = answer.ownerWritable;
  info.callerWritable = answer.callerWritable;
  info.callerReadable = answer.callerReadable;
  info.readOnlySystem = answer.readOnlySystem;
  info.size = answer.size;
  info.device = answer.device;
  info.inode = answer.inode;
  info.modifiedNs = answer.modifiedNs;
  return info;
}

}  // namespace

FolderHandles::FolderHandles(Lookups lookups) : _kept(std::make_unique<Kept>()) {
  _kept->oncePerPath = lookups == Lookups::OncePerPath;
  _kept->outer = active;
  active = _kept.get();
}

FolderHandles::~FolderHandles() {
  active = _kept->outer;
}

namespace folders {

Place Of(const std::string& path) {
  const Place whole{AT_FDCWD, path.c_str()};
  if (active == nullptr) return whole;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) return whole;
  if (active->Find(path) != nullptr) return whole;
  const int fd = active->HandleOf(std::string_view(path).substr(0, slash));
  if (fd < 0) return whole;
  return {fd, path.c_str() + slash + 1};
}

Place In(const std::string& dir) {
  if (active == nullptr || dir.empty() || dir.back() == '/') return {AT_FDCWD, dir.c_str()};
  const int fd = active->HandleOf(dir);
  if (fd < 0) return {AT_FDCWD, dir.c_str()};
  return {fd, "."};
}

void Confirm(const std::string& path, const struct stat* st) {
  if (active == nullptr) return;
  FolderHandles::Kept::Folder* folder = active->Find(path);
  if (folder == nullptr) return;
  if (!folder->identified) {
    struct stat held {};
    if (sys::StatFd(folder->fd.get(), &held) == 0) {
      folder->dev = held.st_dev;
      folder->ino = held.st_ino;
      folder->identified = true;
    }
  }
  if (st == nullptr || !S_ISDIR(st->st_mode) || !folder->identified || st->st_dev != folder->dev ||
      st->st_ino != folder->ino) {
    folder->fd.Reset();
    return;
  }
  folder->confirmed = true;
}

void ConfirmBeforeUse(const std::string& dir) {
  if (active == nullptr) return;
  FolderHandles::Kept::Folder* folder = active->Find(dir);
  if (folder == nullptr) return;
  // A look at the folder's path just before (the check of a receiving folder) confirmed it already.
  if (folder->confirmed) {
    folder->confirmed = false;
    return;
  }
  struct stat st {};
  const bool found = sys::StatAt(AT_FDCWD, dir.c_str(), &st, 0) == 0;
  Confirm(dir, found ? &st : nullptr);
  folder->confirmed = false;
}

bool Recall(std::string_view path, AccessChecks checks, EntryInfo& info) {
  const FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr || (answer->kind != EntryKind::None && !Covers(answer->checks, checks))) {
    return false;
  }
  info = Unpacked(*answer);
  // The caller fields of a check not asked for stay false, as after a fresh lookup.
  if (!ChecksRead(checks)) info.callerReadable = false;
  if (!ChecksWrite(checks)) info.callerWritable = false;
  return true;
}

void Remember(std::string_view path, AccessChecks checks, const EntryInfo& info) {
  if (active == nullptr || !active->oncePerPath) return;
  // A path whose hash another path holds takes its place.
  FolderHandles::Kept::Answer& answer = active->answers[std::hash<std::string_view>{}(path)];
  answer = Packed(path, checks, info);
  active->lastPath.assign(path);
  active->last = &answer;
}

bool RecallReadable(std::string_view path, bool& readable) {
  const FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr) return false;
  if (answer->kind == EntryKind::None) {
    readable = false;
    return true;
  }
  if (!ChecksRead(answer->checks)) return false;
  readable = answer->callerReadable;
  return true;
}

void RememberReadable(std::string_view path, bool readable) {
  FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr || answer->kind == EntryKind::None) return;
  answer->callerReadable = readable;
  answer->checks = ChecksWrite(answer->checks) ? AccessChecks::ReadWrite : AccessChecks::Read;
}

}  // namespace folders
}  // namespace velos
