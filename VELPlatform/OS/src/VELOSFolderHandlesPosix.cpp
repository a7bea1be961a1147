// The folder handles of a thread: a few folders kept open, the least recently used one closed for a new one,
// and, for phases that only look, the answer of each path's lookup.
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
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
    dev_t dev = 0;
    ino_t ino = 0;
  };
  // Enough for the folders of one document's calls (its source's, its target's and the one above it).
  std::array<Folder, 8> folders;
  unsigned clock = 0;
  struct Answer {
    EntryInfo info;
    AccessChecks checks = AccessChecks::None;  // the checks made
  };
  // Found by a string_view, so that a lookup makes no copy of the path.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  using Answers = std::unordered_map<std::string, Answer, PathHash, std::equal_to<>>;
  bool oncePerPath = false;
  Answers answers;  // by Windows path, while oncePerPath
  // The answer asked for last: a document's calls follow each other on one path, so most are found here
  // without hashing the path (the map's elements stay where they are while it grows).
  Answers::value_type* last = nullptr;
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

FolderHandles::Kept::Answer* AnswerOf(std::string_view path) {
  if (active == nullptr || !active->oncePerPath) return nullptr;
  if (active->last != nullptr && active->last->first == path) return &active->last->second;
  const auto found = active->answers.find(path);
  if (found == active->answers.end()) return nullptr;
  active->last = &*found;
  return &found->second;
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
  }
}

bool Recall(std::string_view path, AccessChecks checks, EntryInfo& info) {
  const FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr || (answer->info.kind != EntryKind::None && !Covers(answer->checks, checks))) {
    return false;
  }
  info = answer->info;
  // The caller fields of a check not asked for stay false, as after a fresh lookup.
  if (!ChecksRead(checks)) info.callerReadable = false;
  if (!ChecksWrite(checks)) info.callerWritable = false;
  return true;
}

void Remember(std::string_view path, AccessChecks checks, const EntryInfo& info) {
  if (active == nullptr || !active->oncePerPath) return;
  if (FolderHandles::Kept::Answer* known = AnswerOf(path)) {
    *known = {info, checks};
    return;
  }
  active->last =
      &*active->answers.emplace(std::string(path), FolderHandles::Kept::Answer{info, checks}).first;
}

bool RecallReadable(std::string_view path, bool& readable) {
  const FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr) return false;
  if (answer->info.kind == EntryKind::None) {
    readable = false;
    return true;
  }
  if (!ChecksRead(answer->checks)) return false;
  readable = answer->info.callerReadable;
  return true;
}

void RememberReadable(std::string_view path, bool readable) {
  FolderHandles::Kept::Answer* answer = AnswerOf(path);
  if (answer == nullptr || answer->info.kind == EntryKind::None) return;
  answer->info.callerReadable = readable;
  answer->checks = ChecksWrite(answer->checks) ? AccessChecks::ReadWrite : AccessChecks::Read;
}

}  // namespace folders
}  // namespace velos
