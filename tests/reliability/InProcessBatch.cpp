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
                          const std::function<void()>& iBeforeRun) {
  InProcessRun run;
  if (!plmbatch::SetUpHost(iBatch, iOptions, run.error)) return run;
  run.prepared = true;
  if (iBeforeRun) iBeforeRun();
  run.result = plmbatch::RunBatch(iBatch, iOptions, plmbatch::RunScope::Full);
  return run;
}

std::string FailureText(const plmbatch::DocumentResult& iDocument) {
  if (!iDocument.opened)
    return iDocument.openReport.empty() ? "(not opened, no report)" : iDocument.openReport;
  if (iDocument.save.status != PLMBatchSaveStatus::Failed) return "";
  std::string text = iDocument.saveReport;
  for (const plmbatch::MessageRecord& m : iDocument.messages) text += " " + m.text;
  if (!iDocument.save.reason.empty()) text += " (" + iDocument.save.reason + ")";
  return text;
}

}  // namespace reliability
