/*
 * Splits a batch into groups of documents whose saves can affect one another, then deals whole
 * groups to workers. PlanWork joins document indexes over shared, nested and read folders and over
 * repeated names, numbers the groups by their first document, and gives each to the least loaded
 * worker, largest first. Ties go by index, so the same facts and the same number asked for give
 * the same plan. PlannedTargets is built from the same facts but apart from the plan, as a compact
 * record of folders and names.
 */
#include "WorkPlan.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <thread>
#include <unordered_map>

#include "HostText.h"
#include "VELOS.h"
#include "VELUnicodeString.h"

namespace plmbatch {

PlannedTargets::PlannedTargets(const WorkFacts& iFacts) {
  const std::string none;
  // Seeded with the empty folder at index 0, the entry _folders already starts with, so a document
  // that writes nowhere maps to 0 and adds nothing.
  std::unordered_map<std::string, std::uint32_t> folderAt{{none, 0}};
  _folderOf.reserve(iFacts.documents.size());
  _nameEnd.reserve(iFacts.documents.size());
  for (const DocumentFolders& document : iFacts.documents) {
    const std::string& folder = document.writes.empty() ? none : document.writes.back();
    // The current size is the index a new folder is about to take; it is stored only when the
    // folder is new, which keeps the map and _folders in step.
    const auto [at, added] = folderAt.try_emplace(folder, static_cast<std::uint32_t>(_folders.size()));
    if (added) _folders.push_back(folder);
    _folderOf.push_back(at->second);
    _names += document.name;
    _nameEnd.push_back(_names.size());
  }
  _names.shrink_to_fit();
}

std::string_view PlannedTargets::Name(std::size_t iAt) const {
  // With the names "a.x" and "bc.x", _nameEnd is {3, 7}, so Name(1) is the 4 characters from 3.
  // The view points into _names and must not outlive this object.
  const std::size_t begin = iAt == 0 ? 0 : _nameEnd[iAt - 1];
  return std::string_view(_names).substr(begin, _nameEnd[iAt] - begin);
}
namespace {

// Union-find over the indexes 0 to iCount - 1. The root of a group is its smallest index.
class Groups {
 public:
  explicit Groups(std::size_t iCount) : _parent(iCount) { std::iota(_parent.begin(), _parent.end(), 0); }
  // Each step also points i at its grandparent, which shortens later walks without changing any
  // group.
  std::size_t Root(std::size_t i) {
    while (_parent[i] != i) i = _parent[i] = _parent[_parent[i]];
    return i;
  }
  // True when the two were apart.
  bool Join(std::size_t a, std::size_t b) {
    a = Root(a), b = Root(b);
    if (a == b) return false;
    // The smaller root wins: Join(4, 2) and then Join(2, 1) leave 1 as the root of all three.
    _parent[std::max(a, b)] = std::min(a, b);
    return true;
  }

 private:
  std::vector<std::size_t> _parent;
};

// The causes that joined groups, as the report names them.
struct Causes {
  // Set only when a join for that cause merged two groups that were still apart.
  bool counter = false, nested = false, readsWritten = false;
};

std::string WhyFewer(std::size_t iGroups, std::size_t iDocuments, const WorkFacts& iFacts,
                     const Causes& iCauses) {
  // As many groups as documents means nothing was joined: the batch is simply smaller than the
  // number asked for, so no cause is listed.
  if (iGroups == iDocuments)
    return iDocuments == 1 ? HostText("Jobs.OneDocument")
                           : HostText("Jobs.Documents", {std::to_string(iDocuments)});
  std::string why =
      iGroups == 1 ? HostText("Jobs.OneGroup") : HostText("Jobs.Groups", {std::to_string(iGroups)});
  if (iFacts.hostSaves) why += HostText("Jobs.HostSaves");
  if (iCauses.counter) why += HostText("Jobs.Counter");
  if (iCauses.readsWritten) why += HostText("Jobs.ReadsWritten");
  if (iCauses.nested) why += HostText("Jobs.Nested");
  return why;
}

}  // namespace

int WorkerOfFolder(const WorkPlan& iPlan, const std::string& iRealFolder) {
  const auto found = iPlan.workerOfFolder.find(iRealFolder);
  return found == iPlan.workerOfFolder.end() ? -1 : found->second;
}

// The character after the prefix decides: "/a/b" lies in "/a" but "/ab" does not. An outer "/"
// already ends at a separator, so "/a" lies in it. The comparison is exact, case included.
bool LiesIn(const std::string& iInner, const std::string& iOuter) {
  if (iInner.compare(0, iOuter.size(), iOuter) != 0) return false;
  if (iInner.size() == iOuter.size()) return true;
  const char after = iInner[iOuter.size()];
  const bool outerEndsAtSeparator = !iOuter.empty() && (iOuter.back() == '/' || iOuter.back() == '\\');
  return outerEndsAtSeparator || after == '/' || after == '\\';
}

int DefaultJobs() {
  // hardware_concurrency may return 0 when the number is not known; the lower bound turns that
  // into 1.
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

  // Each folder written into, with the first document that may write there.
  std::map<std::string, std::size_t> writers;
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::string& folder : iFacts.documents[i].writes) {
      const auto [at, added] = writers.emplace(folder, i);
      // Joining with the first writer is enough to bring all writers of a folder into one group,
      // which the steps below rely on.
      if (!added) groups.Join(i, at->second);
    }
  }
  // A folder inside another: the one's entries are names in the other. Each folder's outer folders are
  // its text up to each separator (and with it, for a root such as "/" or "c:\").
  for (const auto& [folder, writer] : writers) {
    for (std::size_t at = 0; at < folder.size(); ++at) {
      if (folder[at] != '/' && folder[at] != '\\') continue;
      // For "/a/b" this looks up "/", "/a" and "/a/"; the empty text and the folder itself are
      // skipped.
      for (const std::size_t length : {at, at + 1}) {
        if (length == 0 || length >= folder.size()) continue;
        const auto above = writers.find(folder.substr(0, length));
        if (above != writers.end() && groups.Join(writer, above->second)) causes.nested = true;
      }
    }
  }
  // A document read from a folder that a document writes into.
  for (std::size_t i = 0; i < count; ++i) {
    const auto writer = writers.find(iFacts.documents[i].source);
    if (writer != writers.end() && groups.Join(i, writer->second)) causes.readsWritten = true;
  }
  // Names borne by two listed documents are made unique with the module's counter, which every such
  // document advances in batch order.
  if (iFacts.uniqueNames) {
    // Counted over the whole list rather than the documents planned here, and case-folded, so
    // "A.x" and "a.x" are one name.
    std::unordered_map<std::u16string, int> bearers;
    for (const std::string& listed : iFacts.listedNames)
      ++bearers[velos::FoldCase(VELUnicodeString(std::string_view(listed)).Utf16())];
    // Stands for "none found yet". Bearers of different repeated names are joined too, since they
    // draw on one counter: a, a, b, b make one group of four.
    std::size_t first = count;
    for (std::size_t i = 0; i < count; ++i) {
      const auto found =
          bearers.find(velos::FoldCase(VELUnicodeString(std::string_view(iFacts.documents[i].name)).Utf16()));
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
  // At least 1 even for an empty batch or an iAsked of 0 or less, as min_element below needs a
  // load to point at.
  const std::size_t used =
      std::max<std::size_t>(1, std::min(sizes.size(), static_cast<std::size_t>(std::max(iAsked, 1))));
  WorkPlan plan;
  plan.jobs.asked = iAsked;
  plan.jobs.used = static_cast<int>(used);
  if (plan.jobs.used < iAsked) plan.jobs.why = WhyFewer(sizes.size(), count, iFacts, causes);

  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  // Sizes {2, 3, 1, 2} on two workers are dealt in the order 1, 0, 3, 2: group 1 goes to worker 0,
  // groups 0 and 3 to worker 1, group 2 to worker 0, for loads of 4 and 4. Stability keeps equal
  // groups in batch order.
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
  // Walking the indexes upwards is what keeps each worker's list in batch order.
  for (std::size_t i = 0; i < count; ++i) {
    plan.workerOf[i] = static_cast<int>(workerOfGroup[groupOf[i]]);
    plan.documentsOf[workerOfGroup[groupOf[i]]].push_back(i);
  }
  // The first writer's worker stands for every writer of the folder, as they share a group.
  for (const auto& [folder, writer] : writers) plan.workerOfFolder[folder] = plan.workerOf[writer];
  plan.ordered = causes.counter || iFacts.hostSaves;
  return plan;
}

}  // namespace plmbatch
