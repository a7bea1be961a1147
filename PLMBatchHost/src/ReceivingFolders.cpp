#include "ReceivingFolders.h"

#include <unordered_map>

#include "HostPaths.h"
#include "PLMBatchMappingLine.h"
#include "PLMBatchPlacement.h"
#include "VELOS.h"
#include "VELPath.h"

namespace plmbatch {
namespace {

std::string RealFormOf(const std::string& iPath, bool iFollowLast) {
  std::string real;
  return velos::RealPath(iPath, real, iFollowLast).ok() ? real : ForDisplay(iPath);
}

// The real forms of folders, each looked up once.
class RealForms {
 public:
  const std::string& Of(const std::string& iFolder) {
    const auto [at, added] = _known.try_emplace(iFolder);
    if (added) at->second = RealFolder(iFolder);
    return at->second;
  }

 private:
  std::unordered_map<std::string, std::string> _known;
};

}  // namespace

std::string RealFolder(const std::string& iFolder) {
  return RealFormOf(iFolder, true);
}

std::string RealTarget(const std::string& iTarget) {
  return RealFormOf(iTarget, false);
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
  PLMBatchPlanningProbe plan;
  RealForms real;
  facts.documents.reserve(iDocuments.size());
  for (const std::string& id : iDocuments) {
    const VELUnicodeString path(std::string_view{id});
    VELUnicodeString directory, name;
    VELSplitPath(&path, &directory, &name);
    DocumentFolders folders;
    folders.source = real.Of(directory.ToUtf8());
    folders.name = name.ToUtf8();
    if (iSetup.hostSaves) {
      folders.writes.push_back(real.Of(iSetup.defaultFolder));
    } else {
      const PLMBatchPlacement placement =
          PLMBatchPlaceDocument(iSetup.lines, path, iSetup.keepFileTree, plan);
      // The lines passed over were tried: their levels may have been made in part.
      for (const int line : placement.passedOver) {
        VELUnicodeString in, out, res;
        PLMBatchSplitMappingLine(iSetup.lines[line], in, out, res);
        folders.writes.push_back(real.Of(out.ToUtf8()));
      }
      folders.writes.push_back(
          real.Of(placement.folder.IsEmpty() == 0 ? placement.folder.ToUtf8() : iSetup.fallbackFolder));
    }
    facts.documents.push_back(std::move(folders));
  }
  return facts;
}

}  // namespace plmbatch
