#include "ReceivingFolders.h"

#include <algorithm>
#include <unordered_map>

#include "HostPaths.h"
#include "PLMBatchMappingLine.h"
#include "PLMBatchPlacement.h"
#include "VELOS.h"
#include "VELPath.h"

namespace plmbatch {

std::string RealFolder(const std::string& iFolder) {
  std::string real;
  return velos::RealPath(iFolder, real).ok() ? real : ForDisplay(iFolder);
}

const std::string& RealForms::OfFolder(const std::string& iFolder) {
  const auto [at, added] = _known.try_emplace(iFolder);
  if (added) at->second = RealFolder(iFolder);
  return at->second;
}

std::string RealForms::OfTarget(const std::string& iTarget) {
  const std::size_t slash = iTarget.find_last_of('\\');
  if (slash == std::string::npos) return ForDisplay(iTarget);
  return RealTargetIn(OfFolder(iTarget.substr(0, slash)), iTarget.substr(slash + 1));
}

std::string RealTargetIn(const std::string& iRealFolder, const std::string& iName) {
  const char separator = iRealFolder.find('/') != std::string::npos ? '/' : '\\';
  return iRealFolder +
         (iRealFolder.empty() || iRealFolder.back() == separator ? "" : std::string(1, separator)) +
         velos::ComparedName(iName);
}

WorkFacts ReceivingFactsOf(const std::vector<std::string>& iDocuments,
                           const VELListValVELUnicodeString& iListed, const ReceivingSetup& iSetup) {
  WorkFacts facts;
  facts.hostSaves = iSetup.hostSaves;
  facts.uniqueNames = !iSetup.keepFileTree && !iSetup.hostSaves;
  if (facts.uniqueNames) {
    facts.listedNames.reserve(static_cast<std::size_t>(iListed.Size()));
    for (int i = 1; i <= iListed.Size(); ++i) {
      VELUnicodeString directory, name;
      VELSplitPath(&iListed[i], &directory, &name);
      facts.listedNames.push_back(name.ToUtf8());
    }
  }
  // One plan for the whole batch, in batch order: a level one document's save makes is there for the next.
  // On a plan, the documents of one folder all go where the first went: each folder is placed once.
  PLMBatchPlanningProbe plan;
  RealForms real;
  std::unordered_map<std::u16string, std::vector<std::string>> writesOf;
  facts.documents.reserve(iDocuments.size());
  // The documents of one folder come one after the other: one that shares the last one's folder (the text
  // before its last backslash, no slash after it) takes that folder's facts without splitting its path again.
  std::string lastFolder;
  const DocumentFolders* last = nullptr;
  for (const std::string& id : iDocuments) {
    const std::size_t slash = id.find_last_of('\\');
    const bool plain = slash != std::string::npos && id.find('/', slash) == std::string::npos;
    if (last != nullptr && plain && slash == lastFolder.size() && id.compare(0, slash, lastFolder) == 0) {
      DocumentFolders folders;
      folders.source = last->source;
      folders.name = id.substr(slash + 1);
      folders.writes = last->writes;
      facts.documents.push_back(std::move(folders));
      last = &facts.documents.back();
      continue;
    }
    const VELUnicodeString path(std::string_view{id});
    VELUnicodeString directory, name;
    VELSplitPath(&path, &directory, &name);
    DocumentFolders folders;
    folders.source = real.OfFolder(directory.ToUtf8());
    folders.name = name.ToUtf8();
    const auto [known, added] = writesOf.try_emplace(directory.Utf16());
    if (added && iSetup.hostSaves) {
      known->second.push_back(real.OfFolder(iSetup.defaultFolder));
    } else if (added) {
      const PLMBatchPlacement placement =
          PLMBatchPlaceDocument(iSetup.lines, path, iSetup.keepFileTree, plan);
      // The lines passed over were tried: their levels may have been made in part.
      for (const int line : placement.passedOver) {
        VELUnicodeString in, out, res;
        PLMBatchSplitMappingLine(iSetup.lines[line], in, out, res);
        known->second.push_back(real.OfFolder(out.ToUtf8()));
      }
      known->second.push_back(
          real.OfFolder(placement.folder.IsEmpty() == 0 ? placement.folder.ToUtf8() : iSetup.fallbackFolder));
      // A level the plan makes for this folder is made by the worker of the first document that needs it:
      // the folders made in it go to that worker too, so that what each document made is as in one process.
      for (const VELUnicodeString& level : placement.made) {
        const std::string& made = real.OfFolder(level.ToUtf8());
        if (std::find(known->second.begin(), known->second.end(), made) == known->second.end())
          known->second.push_back(made);
      }
    }
    folders.writes = known->second;
    facts.documents.push_back(std::move(folders));
    last = plain ? &facts.documents.back() : nullptr;
    if (plain) lastFolder.assign(id, 0, slash);
  }
  return facts;
}

}  // namespace plmbatch
