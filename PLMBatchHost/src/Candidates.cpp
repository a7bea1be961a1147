#include "Candidates.h"

#include <cerrno>
#include <set>
#include <utility>

#include "HostPaths.h"
#include "HostText.h"
#include "VELOS.h"
#include "VELUnicodeString.h"

namespace plmbatch {
namespace {

bool GlobMatch(const std::u16string& iName, std::size_t iN, const std::u16string& iPattern, std::size_t iP) {
  // Iterative matcher with one backtrack point for the last star: linear in practice.
  std::size_t starP = std::u16string::npos, starN = 0;
  while (iN < iName.size()) {
    if (iP < iPattern.size() && (iPattern[iP] == u'?' || iPattern[iP] == iName[iN])) {
      ++iN;
      ++iP;
    } else if (iP < iPattern.size() && iPattern[iP] == u'*') {
      starP = iP++;
      starN = iN;
    } else if (starP != std::u16string::npos) {
      iP = starP + 1;
      iN = ++starN;
    } else {
      return false;
    }
  }
  while (iP < iPattern.size() && iPattern[iP] == u'*') ++iP;
  return iP == iPattern.size();
}

// A name or a pattern as the match compares it: UTF-16, its case folded.
std::u16string Compared(const std::string& iText) {
  return velos::FoldCase(VELUnicodeString(iText.c_str()).Utf16());
}

// The include and exclude patterns of a <Folder> entry, folded once for all the names they are matched with.
class NameFilter {
 public:
  explicit NameFilter(const FolderEntry& iFolder) {
    for (const std::string& pattern : iFolder.include) _include.push_back(Compared(pattern));
    for (const std::string& pattern : iFolder.exclude) _exclude.push_back(Compared(pattern));
  }
  bool Admits(const std::string& iName) const {
    const std::u16string name = Compared(iName);
    return (_include.empty() || AnyMatches(_include, name)) && !AnyMatches(_exclude, name);
  }

 private:
  static bool AnyMatches(const std::vector<std::u16string>& iPatterns, const std::u16string& iName) {
    for (const std::u16string& pattern : iPatterns)
      if (GlobMatch(iName, 0, pattern, 0)) return true;
    return false;
  }
  std::vector<std::u16string> _include, _exclude;
};

// The listing of one <Folder> entry: the folders it listed, by device and inode, so that a link never
// makes it list a folder twice.
class FolderListing {
 public:
  FolderListing(const BatchFile& iBatch, const FolderEntry& iFolder, std::vector<Candidate>& oCandidates)
      : _batch(iBatch), _folder(iFolder), _names(iFolder), _candidates(oCandidates) {}

  // Lists the folder iWindowsDir, shown as iShown in messages.
  bool List(const std::string& iWindowsDir, const std::string& iShown, std::string& oError) {
    velos::EntryInfo info;
    velos::Status status = velos::GetEntryInfo(iWindowsDir, info, velos::AccessChecks::None);
    if (status.ok() && info.kind != velos::EntryKind::Directory)
      status = {info.kind == velos::EntryKind::None ? ENOENT : ENOTDIR, ""};
    std::vector<velos::DirectoryEntry> entries;
    if (status.ok()) {
      _listed.insert({info.device, info.inode});
      status = velos::ListDirectory(iWindowsDir, entries);
    }
    if (!status.ok()) {
      oError = _batch.path + ":" + std::to_string(_folder.line) + ": " +
               HostText("List.CannotList", {iShown, ReasonOf(status, HostText("Why.NoSuchFolder"))});
      return false;
    }
    for (const velos::DirectoryEntry& entry : entries) {
      const std::string child =
          iWindowsDir.back() == '\\' ? iWindowsDir + entry.name : iWindowsDir + "\\" + entry.name;
      if (!entry.translatable) {
        if (entry.kind != velos::EntryKind::Directory && _names.Admits(entry.name))
          Refuse(ForDisplay(iWindowsDir) + "/" + entry.name, HostText("List.NotWindowsName", {entry.name}));
        continue;
      }
      if (entry.kind == velos::EntryKind::Directory) {
        if (_folder.recursive && !Descend(entry, child, oError)) return false;
        continue;
      }
      if (!_names.Admits(entry.name)) continue;
      Candidate candidate;
      candidate.written = child;
      candidate.path = child;
      candidate.modified = _batch.modified;
      _candidates.push_back(std::move(candidate));
    }
    return true;
  }

 private:
  bool Descend(const velos::DirectoryEntry& iEntry, const std::string& iChild, std::string& oError) {
    if (iEntry.link && !_folder.followLinks) {
      Refuse(ForDisplay(iChild), HostText("List.LinkNotFollowed"));
      return true;
    }
    // Followed links may lead to a folder twice (a loop, or a second way to it): it is listed once.
    velos::EntryInfo info;
    if (_folder.followLinks && velos::GetEntryInfo(iChild, info, velos::AccessChecks::None).ok() &&
        _listed.count({info.device, info.inode}) > 0) {
      Refuse(ForDisplay(iChild), HostText(iEntry.link ? "List.Loop" : "List.ListedAgain"));
      return true;
    }
    return List(iChild, ForDisplay(iChild), oError);
  }

  void Refuse(const std::string& iShown, const std::string& iWhy) {
    Candidate refused;
    refused.written = iShown;
    refused.refusal = iWhy;
    _candidates.push_back(refused);
  }

  const BatchFile& _batch;
  const FolderEntry& _folder;
  const NameFilter _names;
  std::vector<Candidate>& _candidates;
  std::set<std::pair<std::uint64_t, std::uint64_t>> _listed;
};

}  // namespace

bool MatchesPattern(const std::string& iName, const std::string& iPattern) {
  return GlobMatch(Compared(iName), 0, Compared(iPattern), 0);
}

bool CollectCandidates(const BatchFile& iBatch, std::vector<Candidate>& oCandidates, std::string& oError) {
  oCandidates.clear();
  for (const DocumentEntry& doc : iBatch.input.documents) {
    Candidate candidate;
    candidate.written = doc.path;
    candidate.modified = doc.modified.value_or(iBatch.modified);
    std::string why;
    if (!ToProviderPath(doc.path, iBatch.folder, candidate.path, why)) {
      candidate.path.clear();
      candidate.refusal = why;
    }
    oCandidates.push_back(std::move(candidate));
  }
  for (const FolderEntry& folder : iBatch.input.folders) {
    std::string windowsDir, why;
    if (!ToProviderPath(folder.path, iBatch.folder, windowsDir, why)) {
      oError = iBatch.path + ":" + std::to_string(folder.line) + ": " + why;
      return false;
    }
    if (!FolderListing(iBatch, folder, oCandidates).List(windowsDir, folder.path, oError)) return false;
  }
  // The list stays for the whole run: without the room its growth left over.
  oCandidates.shrink_to_fit();
  return true;
}

}  // namespace plmbatch
