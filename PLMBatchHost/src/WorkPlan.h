// How the documents of a run are shared among worker processes so that the outcome is the one of a single
// worker: the documents that may touch one receiving folder (whatever names lead to it) go to one worker, in
// batch order, and where the outcome depends on the order across folders the run keeps fewer workers, down
// to one, and says why.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plmbatch {

// The folders of one document, in real form (velos::RealPath: links and drive letters followed).
struct DocumentFolders {
  std::string source;               // the folder it is read from
  std::vector<std::string> writes;  // the folders its save may write into or make levels in
  std::string name;                 // its file name, for the names made unique in a flat target
};

// What decides where the output side writes each document (see ReceivingFolders.h).
struct WorkFacts {
  std::vector<DocumentFolders> documents;  // in batch order
  std::vector<std::string> listedNames;    // the file names of the batch's list of documents
  bool uniqueNames = false;  // names borne twice in the list are made unique by the module's one counter
  bool hostSaves = false;    // the host copies each document into the default folder
};

// Where a plan sends each document of its facts, kept for the whole run in little room (a folder is kept once
// for all its documents): a document whose worker ended before it told its save is reported with it.
class PlannedTargets {
 public:
  PlannedTargets() = default;
  explicit PlannedTargets(const WorkFacts& iFacts);
  std::size_t size() const { return _folderOf.size(); }
  // The folder the iAt'th document's save writes into last (real form; "" when none), and its file name.
  const std::string& Folder(std::size_t iAt) const { return _folders[_folderOf[iAt]]; }
  std::string_view Name(std::size_t iAt) const;

 private:
  std::vector<std::string> _folders{std::string()};  // the first is "": no folder
  std::vector<std::uint32_t> _folderOf;
  std::string _names;                 // every name, one after the other
  std::vector<std::size_t> _nameEnd;  // where each document's name ends in _names
};

// How many workers a run was asked for and used, and why fewer when it used fewer.
struct JobsUsed {
  int asked = 1;
  int used = 1;
  std::string why;  // empty when as many as asked are used
};

struct WorkPlan {
  JobsUsed jobs;
  // Groups were joined because the outcome depends on their order (names made unique by the one counter,
  // host saves).
  bool ordered = false;
  std::vector<int> workerOf;                          // each document's worker, from 0
  std::vector<std::vector<std::size_t>> documentsOf;  // each worker's documents (indexes), in batch order
  std::map<std::string, int> workerOfFolder;          // each receiving folder (real form) and its worker
};

// The worker that writes into the folder of real form iRealFolder, or -1 when none does.
int WorkerOfFolder(const WorkPlan& iPlan, const std::string& iRealFolder);

// One of the N partitions of a batch that machines run apart (run --shard K/N); count 0: the whole batch.
struct Shard {
  int index = 0;
  int count = 0;
};

// The partition of iFacts' documents among at most iAsked workers. Documents share a group when they may
// write into one folder, when one's folder holds the other's, when one reads from a folder the other writes
// into, or, when names are made unique, when they bear one name. The groups go to the workers largest first,
// each to the one with the fewest documents so far (the lowest number on a tie), so that every machine
// computing it from the same batch gets the same plan.
WorkPlan PlanWork(const WorkFacts& iFacts, int iAsked);

// The default number of workers: the processor cores, at most 8.
int DefaultJobs();

// The same plan held to one worker, for iWhy.
WorkPlan OneWorker(std::size_t iDocuments, int iAsked, const std::string& iWhy);

// True when the real form iInner is iOuter or lies in it.
bool LiesIn(const std::string& iInner, const std::string& iOuter);

}  // namespace plmbatch
