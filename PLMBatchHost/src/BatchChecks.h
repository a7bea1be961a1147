// The checks of a whole batch made after the batch file was read and the host set up, before anything
// runs: the tags of each side against its provider, the mapping lines, and the lines that each
// <MappingTree> stands for, which join the output side's "Directory_mapping".
#pragma once

#include <string>
#include <vector>

#include "BatchFile.h"
#include "HostSetup.h"

namespace plmbatch {

struct BatchProblem {
  int line = 0;
  bool warning = false;  // said, but the batch runs
  std::string text;
};

// "<file>:<line>: <text>", with "warning: " before the text of a warning.
std::string Located(const BatchFile& iBatch, const BatchProblem& iProblem);

// Every problem of the batch, in line order. True when none is an error. ioBatch gains the lines of its
// mapping trees, before the output side's own "Directory_mapping" lines (a "Directory_mapping" tag is added
// when it has none), so that an explicit line for the same folder wins.
bool CheckBatch(BatchFile& ioBatch, const HostOptions& iOptions, std::vector<BatchProblem>& oProblems);

// What `plmbatch run`, `check` and `tags` make of a batch file read, before anything runs: the host set up
// (false with oError when it cannot be), then the whole batch checked (CheckBatch: oChecked false when an
// error was found, the problems in oProblems).
bool PrepareBatch(BatchFile& ioBatch, const HostOptions& iOptions, std::vector<BatchProblem>& oProblems,
                  bool& oChecked, std::string& oError);

}  // namespace plmbatch
