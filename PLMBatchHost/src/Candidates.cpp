#include "Candidates.h"

#include "HostPaths.h"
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

bool Included(const FolderEntry& iFolder, const std::string& iName) {
  if (iFolder.include.empty()) return true;
  for (const std::string& pattern : iFolder.include)
    if (MatchesPattern(iName, pattern)) return true;
  return false;
}

bool ListFolder(const BatchFile& iBatch, const FolderEntry& iFolder, const std::string& iWindowsDir,
                std::vector<Candidate>& oCandidates, std::string& oError) {
  std::vector<velos::DirectoryEntry> entries;
  velos::Status status = velos::ListDirectory(iWindowsDir, entries);
  if (!status.ok()) {
    oError = iBatch.path + ":" + std::to_string(iFolder.line) + ": cannot list the folder: " + status.message;
    return false;
  }
  for (const velos::DirectoryEntry& entry : entries) {
    const std::string child =
        iWindowsDir.back() == '\\' ? iWindowsDir + entry.name : iWindowsDir + "\\" + entry.name;
    if (!entry.translatable) {
      if (entry.kind != velos::EntryKind::Directory && Included(iFolder, entry.name)) {
        Candidate refused;
        refused.written = ForDisplay(iWindowsDir) + "/" + entry.name;
        refused.refusal = "the name \"" + entry.name + "\" cannot be a Windows file name";
        oCandidates.push_back(refused);
      }
      continue;
    }
    if (entry.kind == velos::EntryKind::Directory) {
      if (iFolder.recursive && !ListFolder(iBatch, iFolder, child, oCandidates, oError)) return false;
      continue;
    }
    if (!Included(iFolder, entry.name)) continue;
    Candidate candidate;
    candidate.written = child;
    candidate.path = child;
    candidate.modified = iBatch.modified;
    oCandidates.push_back(candidate);
  }
  return true;
}

}  // namespace

bool MatchesPattern(const std::string& iName, const std::string& iPattern) {
  const std::u16string name = velos::FoldCase(VELUnicodeString(iName.c_str()).Utf16());
  const std::u16string pattern = velos::FoldCase(VELUnicodeString(iPattern.c_str()).Utf16());
  return GlobMatch(name, 0, pattern, 0);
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
    oCandidates.push_back(candidate);
  }
  for (const FolderEntry& folder : iBatch.input.folders) {
    std::string windowsDir, why;
    if (!ToProviderPath(folder.path, iBatch.folder, windowsDir, why)) {
      oError = iBatch.path + ":" + std::to_string(folder.line) + ": " + why;
      return false;
    }
    if (!ListFolder(iBatch, folder, windowsDir, oCandidates, oError)) return false;
  }
  return true;
}

}  // namespace plmbatch
