// What tells one run of a batch from another, in its report: the shards of one run carry the same (with their
// count, in "shard"), and `report merge` joins no others. A run in shards and one of one process carry the
// same, so that their reports compare.
#pragma once

#include <string>

#include "BatchFile.h"
#include "BatchRun.h"
#include "HostSetup.h"

namespace plmbatch {

struct RunIdentity {
  // The batch as run: the batch file's bytes, the --var values in their order, and the environment's values
  // of the variables that its replacing tags take from it.
  std::string batch;
  // What the batch listed: each candidate's path with the size and modification time of its file (a source
  // changed between two runs of the batch changes it).
  std::string sources;
};

RunIdentity IdentifyRun(const BatchFile& iBatch, const HostOptions& iOptions, const RunResult& iResult);

}  // namespace plmbatch
