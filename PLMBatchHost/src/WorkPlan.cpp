#include "WorkPlan.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <thread>
#include <unordered_map>

#include "HostText.h"
#include "VELOS.h"
#include "VELPath.h"
#include "VELUnicodeString.h"

namespace plmbatch {
namespace {

// A folder as a key: case folded (two spellings a file system may take for one folder share a group; on
// one that tells case apart they only share a worker) and without a trailing backslash.
std::u16string FolderKey(const std::u16string& iFolder) {
  std::u16string key = velos::FoldCase(iFolder);
  while (key.size() > 1 && key.back() == u'\\') key.pop_back();
  return key;
}

std::u16string Wide(const std::string& iText) {
  return VELUnicodeString(std::string_view(iText)).Utf16();
}

struct Split {
  std::u16string directory, name;
};
Split SplitPath(const std::string& iPath) {
  const VELUnicodeString path(std::string_view{iPath});
  VELUnicodeString directory, name;
  VELSplitPath(&path, &directory, &name);
  return {directory.Utf16(), name.Utf16()};
}

class Groups {
 public:
  explicit Groups(std::size_t iCount) : _parent(iCount) { std::iota(_parent.begin(), _parent.end(), 0); }
  std::size_t Root(std::size_t i) {
    while (_parent[i] != i) i = _parent[i] = _parent[_parent[i]];
    return i;
  }
  // True when the two were apart.
  bool Join(std::size_t a, std::size_t b) {
    a = Root(a), b = Root(b);
    if (a == b) return false;
    _parent[std::max(a, b)] = std::min(a, b);
    return true;
  }

 private:
  std::vector<std::size_t> _parent;
};

// The causes that joined groups, as the report names them.
struct Causes {
  bool counter = false, nested = false, readsWritten = false, fallback = false;
};

std::string WhyFewer(std::size_t iGroups, std::size_t iDocuments, const WorkFacts& iFacts,
                     const Causes& iCauses) {
  if (iGroups == iDocuments)
    return iDocuments == 1 ? HostText("Jobs.OneDocument")
                           : HostText("Jobs.Documents", {std::to_string(iDocuments)});
  std::string why =
      iGroups == 1 ? HostText("Jobs.OneGroup") : HostText("Jobs.Groups", {std::to_string(iGroups)});
  if (iFacts.hostSaves) why += HostText("Jobs.HostSaves");
  if (iCauses.counter) why += HostText("Jobs.Counter");
  if (iCauses.readsWritten) why += HostText("Jobs.ReadsWritten");
  if (iCauses.nested) why += HostText("Jobs.Nested");
  if (iCauses.fallback) why += HostText("Jobs.Fallback");
  return why;
}

}  // namespace

int WorkerOfFolder(const WorkPlan& iPlan, const std::string& iFolder) {
  const auto found = iPlan.workerOfFolder.find(VELUnicodeString(FolderKey(Wide(iFolder))).ToUtf8());
  return found == iPlan.workerOfFolder.end() ? -1 : found->second;
}

int DefaultJobs() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

WorkPlan OneWorker(std::size_t iDocuments, int iAsked, const std::string& iWhy) {
  WorkPlan plan;
  plan.jobs = {iAsked, 1, iAsked > 1 ? iWhy : ""};
  plan.workerOf.assign(iDocuments, 0);
  plan.documentsOf.resize(1);
  for (std::size_t i = 0; i < iDocuments; ++i) plan.documentsOf[0].push_back(i);
  return plan;
}

WorkPlan PlanWork(const WorkFacts& iFacts, int iAsked) {
  const std::size_t count = iFacts.documents.size();
  Groups groups(count);
  Causes causes;

  // The OUT folders of the lines of each source directory, in the provider's exact comparison of IN.
  std::unordered_map<std::u16string, std::vector<std::u16string>> outsByIn;
  for (const MappingFolders& line : iFacts.mapping)
    if (!line.in.empty()) outsByIn[Wide(line.in)].push_back(FolderKey(Wide(line.out)));
  const std::u16string fallback = FolderKey(Wide(iFacts.fallbackFolder));
  const std::u16string defaultFolder = FolderKey(Wide(iFacts.defaultFolder));
  std::set<std::u16string> expected;
  for (const std::string& folder : iFacts.expectedFolders) expected.insert(FolderKey(Wide(folder)));

  // Each folder written into, with the first document that may write there.
  std::map<std::u16string, std::size_t> writers;
  std::vector<Split> parts(count);
  for (std::size_t i = 0; i < count; ++i) {
    parts[i] = SplitPath(iFacts.documents[i]);
    std::vector<std::u16string> folders;
    if (iFacts.hostSaves) {
      folders.push_back(defaultFolder);
    } else if (const auto found = outsByIn.find(parts[i].directory); found == outsByIn.end()) {
      folders.push_back(fallback);
    } else if (!iFacts.keepFileTree) {
      folders.push_back(found->second.back());  // the last line for the directory
    } else {
      // With the tree kept, a line whose target cannot be created gives way to an earlier one, and the
      // last to the fallback folder: each folder that may be tried is the document's.
      bool sure = false;
      for (auto out = found->second.rbegin(); out != found->second.rend() && !sure; ++out) {
        folders.push_back(*out);
        sure = expected.count(*out) > 0;
      }
      if (!sure) {
        folders.push_back(fallback);
        causes.fallback = true;
      }
    }
    for (const std::u16string& folder : folders) {
      const auto [at, added] = writers.emplace(folder, i);
      if (!added) groups.Join(i, at->second);
    }
  }

  // A folder inside another: the one's entries are names in the other.
  for (const auto& [folder, writer] : writers) {
    for (std::size_t cut = folder.rfind(u'\\'); cut != std::u16string::npos && cut > 0;
         cut = folder.rfind(u'\\', cut - 1)) {
      const auto above = writers.find(folder.substr(0, cut));
      if (above != writers.end() && groups.Join(writer, above->second)) causes.nested = true;
    }
  }
  // A document read from a folder that a document writes into.
  for (std::size_t i = 0; i < count; ++i) {
    const auto writer = writers.find(FolderKey(parts[i].directory));
    if (writer != writers.end() && groups.Join(i, writer->second)) causes.readsWritten = true;
  }
  // In a flat target a name borne by two listed documents is made unique with the module's counter, which
  // every such document advances in batch order.
  if (!iFacts.keepFileTree && !iFacts.hostSaves) {
    std::unordered_map<std::u16string, int> bearers;
    for (const std::string& listed : iFacts.listed) ++bearers[velos::FoldCase(SplitPath(listed).name)];
    std::size_t first = count;
    for (std::size_t i = 0; i < count; ++i) {
      const auto found = bearers.find(velos::FoldCase(parts[i].name));
      if (found == bearers.end() || found->second < 2) continue;
      if (first == count) {
        first = i;
      } else if (groups.Join(i, first)) {
        causes.counter = true;
      }
    }
  }

  // The groups, in the order of their first documents, then to the workers largest first.
  std::vector<std::size_t> groupOf(count), sizes;
  std::unordered_map<std::size_t, std::size_t> numberOfRoot;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [at, added] = numberOfRoot.emplace(groups.Root(i), sizes.size());
    if (added) sizes.push_back(0);
    groupOf[i] = at->second;
    ++sizes[at->second];
  }
  const std::size_t used =
      std::max<std::size_t>(1, std::min(sizes.size(), static_cast<std::size_t>(std::max(iAsked, 1))));
  WorkPlan plan;
  plan.jobs.asked = iAsked;
  plan.jobs.used = static_cast<int>(used);
  if (plan.jobs.used < iAsked) plan.jobs.why = WhyFewer(sizes.size(), count, iFacts, causes);

  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  std::vector<std::size_t> load(used, 0), workerOfGroup(sizes.size(), 0);
  for (const std::size_t group : order) {
    const std::size_t worker =
        static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    workerOfGroup[group] = worker;
    load[worker] += sizes[group];
  }
  plan.workerOf.resize(count);
  plan.documentsOf.resize(used);
  for (std::size_t i = 0; i < count; ++i) {
    plan.workerOf[i] = static_cast<int>(workerOfGroup[groupOf[i]]);
    plan.documentsOf[workerOfGroup[groupOf[i]]].push_back(i);
  }
  for (const auto& [folder, writer] : writers)
    plan.workerOfFolder[VELUnicodeString(folder).ToUtf8()] = plan.workerOf[writer];
  plan.ordered = causes.counter || causes.fallback || iFacts.hostSaves;
  return plan;
}

}  // namespace plmbatch
