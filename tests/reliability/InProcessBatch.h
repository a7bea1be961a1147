// Runs a batch file in this process as plmbatch run does (read, set up, checked whole, run), so that the
// test seam of the OS layer reaches every system call of the run.
#pragma once

#include <functional>
#include <string>

#include "BatchChecks.h"
#include "BatchFile.h"
#include "BatchRun.h"
#include "HostSetup.h"

namespace reliability {

struct InProcessRun {
  bool prepared = false;  // the batch file was read, the host set up and the batch passed its checks
  std::string error;      // why not
  plmbatch::RunResult result;
};

// iBeforeRun is called once the host is set up, just before the batch runs (to arm faults).
InProcessRun RunInProcess(const std::string& iBatchPath, const plmbatch::HostOptions& iOptions,
                          const std::function<void()>& iBeforeRun = {});

// The same for a batch already read (a test may change it first, as no batch file could), told iEvents
// while it runs (to act between its phases, as another process would).
InProcessRun RunInProcess(const plmbatch::BatchFile& iBatch, const plmbatch::HostOptions& iOptions,
                          const std::function<void()>& iBeforeRun = {},
                          const plmbatch::RunEvents& iEvents = {});

// The reason a document failed, as the report shows it ("" when it did not fail).
std::string FailureText(const plmbatch::DocumentResult& iDocument);

}  // namespace reliability
