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
    velos::EntryInfo info;
    const bool known = !path.empty() && velos::GetEntryInfo(path, info, velos::AccessChecks::None).ok() &&
                       info.kind == velos::EntryKind::Regular;
    sources.AddNumber(known ? info.size : 0);
    sources.AddNumber(known ? static_cast<std::uint64_t>(info.modifiedNs) : 0);
    sources.AddNumber(known ? 1 : 0);
  }
  return {batch.Hex(), sources.Hex()};
}

}  // namespace plmbatch
