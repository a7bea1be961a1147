// Where the output side of a run is to write each document, as the framework's placement decides it over
// the output provider's mapping lines on a plan of the disk (nothing is made), in the folders' real forms:
// the facts from which the run is shared among workers and shards.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "VELListValVELUnicodeString.h"
#include "WorkPlan.h"

namespace plmbatch {

struct ReceivingSetup {
  VELListValVELUnicodeString lines;  // the output provider's mapping lines, plain
  bool keepFileTree = false;         // its "KeepFileTree" is Yes: OUT levels are made, names kept
  bool hostSaves = false;            // the host saves each document into the default folder
  std::string fallbackFolder;        // "\ PLMBATCH \": where a document no line places goes
  std::string defaultFolder;         // the folder of host saves
};

// The folders of each document of iDocuments (identifiers, in batch order), iListed being the batch's list.
WorkFacts ReceivingFactsOf(const std::vector<std::string>& iDocuments,
                           const VELListValVELUnicodeString& iListed, const ReceivingSetup& iSetup);

// The real form of a folder (velos::RealPath); its native form when it cannot be had.
std::string RealFolder(const std::string& iFolder);

// The real forms of folders and of the targets in them, each folder looked up once: what a run's folders are
// does not change while it runs.
// The real form of the file named iName in the folder of real form iRealFolder, as RealForms::OfTarget gives
// it.
std::string RealTargetIn(const std::string& iRealFolder, const std::string& iName);

class RealForms {
 public:
  const std::string& OfFolder(const std::string& iFolder);
  // The target's folder in real form, then its name as it is (a link bearing the name is not followed).
  std::string OfTarget(const std::string& iTarget);

 private:
  std::unordered_map<std::string, std::string> _known;
};

}  // namespace plmbatch
