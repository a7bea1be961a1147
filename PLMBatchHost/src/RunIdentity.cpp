#include "RunIdentity.h"

#include "Digest.h"
#include "VELOS.h"

namespace plmbatch {

RunIdentity IdentifyRun(const BatchFile& iBatch, const HostOptions& iOptions, const RunResult& iResult) {
  Digest batch;
  batch.AddField(iBatch.digest);
  batch.AddNumber(iOptions.variables.size());
  for (const auto& [name, value] : iOptions.variables) {
    batch.AddField(name);
    batch.AddField(value);
  }

  Digest sources;
  sources.AddNumber(iResult.candidates.size());
  for (const CandidateResult& candidate : iResult.candidates) {
    const std::string& path = candidate.converted.empty() ? candidate.path : candidate.converted;
    sources.AddField(path);
    // The file as it was admitted, before any save of the run; a candidate refused (or that no worker told)
    // as it is now.
    PLMBatchFileFacts facts = candidate.source;
    velos::EntryInfo info;
    if (!facts.known && !path.empty() && velos::GetEntryInfo(path, info, velos::AccessChecks::None).ok() &&
        info.kind == velos::EntryKind::Regular)
      facts = {true, info.size, info.modifiedNs};
    sources.AddNumber(facts.known ? facts.size : 0);
    sources.AddNumber(facts.known ? static_cast<std::uint64_t>(facts.modifiedNs) : 0);
    sources.AddNumber(facts.known ? 1 : 0);
  }
  return {batch.Hex(), sources.Hex()};
}

}  // namespace plmbatch
