// How the documents of a run are shared among worker processes so that the outcome is the one of a single
// worker: the documents that may touch one receiving folder go to one worker, in batch order, and where the
// outcome depends on the order across folders the run keeps fewer workers, down to one, and says why.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SaveStory.h"

namespace plmbatch {

// What decides where the output side writes each document, in the provider's (Windows) form.
struct WorkFacts {
  std::vector<std::string> documents;   // each document's identifier (its path), in batch order
  std::vector<std::string> listed;      // the batch's list of documents, among which names are made unique
  std::vector<MappingFolders> mapping;  // the Directory_mapping lines, in order
  bool keepFileTree = false;            // the target keeps the tree: no de-duplicated names
  // With the tree kept, the OUT folders that the provider's creation is expected to give (see
  // ExpectCreated); a document whose folders are none of them may fall back to fallbackFolder.
  std::vector<std::string> expectedFolders;
  bool hostSaves = false;      // the host copies each document into the default folder
  std::string fallbackFolder;  // "\ PLMBATCH \": where a document without a mapping goes
  std::string defaultFolder;   // "\ DEFAULT \": where the host saves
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
  // host saves, folders that may send their documents to the fallback folder).
  bool ordered = false;
  std::vector<int> workerOf;                          // each document's worker, from 0
  std::vector<std::vector<std::size_t>> documentsOf;  // each worker's documents (indexes), in batch order
  std::map<std::string, int> workerOfFolder;          // each receiving folder (case folded) and its worker
};

// The worker that writes into iFolder, or -1 when none does.
int WorkerOfFolder(const WorkPlan& iPlan, const std::string& iFolder);

// One of the N partitions of a batch that machines run apart (run --shard K/N); count 0: the whole batch.
struct Shard {
  int index = 0;
  int count = 0;
};

// The partition of iFacts' documents among at most iAsked workers. Documents share a group when they may
// write into one folder, when one's folder holds the other's, when one reads from a folder the other writes
// into, or, in a flat target, when their names are made unique by the module's one counter. The groups go
// to the workers largest first, each to the one with the fewest documents so far (the lowest number on a
// tie), so that every machine computing it from the same batch gets the same plan.
WorkPlan PlanWork(const WorkFacts& iFacts, int iAsked);

// The default number of workers: the processor cores, at most 8.
int DefaultJobs();

// The same plan held to one worker, for iWhy.
WorkPlan OneWorker(std::size_t iDocuments, int iAsked, const std::string& iWhy);

}  // namespace plmbatch
