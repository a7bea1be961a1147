/*
 * Takes a batch through preparation, checks and the run within the calling process. The overload
 * given a path only reads the file, then hands the batch to the other overload, which does the
 * rest. A step that fails returns early, with prepared still false.
 */
#include "InProcessBatch.h"

namespace reliability {

InProcessRun RunInProcess(const std::string& iBatchPath, const plmbatch::HostOptions& iOptions,
                          const std::function<void()>& iBeforeRun) {
  plmbatch::BatchFile batch;
  std::string error;
  if (!plmbatch::ReadBatchFile(iBatchPath, batch, error)) {
    InProcessRun run;
    run.error = error;
    return run;
  }
  return RunInProcess(batch, iOptions, iBeforeRun);
}

InProcessRun RunInProcess(const plmbatch::BatchFile& iBatch, const plmbatch::HostOptions& iOptions,
                          const std::function<void()>& iBeforeRun, const plmbatch::RunEvents& iEvents) {
  InProcessRun run;
  // The same preparation and checks as plmbatch run: the mapping trees expanded, a refused batch not run.
  plmbatch::BatchFile batch = iBatch;
  std::vector<plmbatch::BatchProblem> problems;
  bool checked = false;
  if (!plmbatch::PrepareBatch(batch, iOptions, problems, checked, run.error)) return run;
  // Warnings add nothing to the error text, which gets one line per other problem.
  for (const plmbatch::BatchProblem& problem : problems)
    if (!problem.warning) run.error += plmbatch::Located(batch, problem) + "\n";
  if (!checked) return run;
  run.prepared = true;
  // Called after the last early return, so a fault armed here cannot disturb the preparation or
  // the checks.
  if (iBeforeRun) iBeforeRun();
  run.result = plmbatch::RunBatch(batch, iOptions, plmbatch::RunScope::Full, iEvents);
  return run;
}

std::string FailureText(const plmbatch::DocumentResult& iDocument) {
  if (!iDocument.opened)
    return iDocument.openReport.empty() ? "(not opened, no report)" : iDocument.openReport;
  if (iDocument.save.status != PLMBatchSaveStatus::Failed) return "";
  // A report "A", one message "B" and the reason "C" give "A B (C)".
  std::string text = iDocument.saveReport;
  for (const plmbatch::MessageRecord& m : iDocument.messages) text += " " + m.text;
  if (!iDocument.save.reason.empty()) text += " (" + iDocument.save.reason + ")";
  return text;
}

}  // namespace reliability
