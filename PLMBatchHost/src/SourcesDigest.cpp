/*
 * Feeds each candidate's path and file facts into one running digest, looking at the file itself
 * when no facts were recorded.
 */
#include "SourcesDigest.h"

#include "VELOS.h"

namespace plmbatch {

void SourcesDigest::Add(const CandidateResult& iCandidate) {
  const std::string& path = iCandidate.converted.empty() ? iCandidate.path : iCandidate.converted;
  _digest.AddField(path);
  PLMBatchFileFacts facts = iCandidate.source;
  velos::EntryInfo info;
  if (!facts.known && !path.empty() && velos::GetEntryInfo(path, info, velos::AccessChecks::None).ok() &&
      info.kind == velos::EntryKind::Regular)
    facts = {true, info.size, info.modifiedNs};
  _digest.AddNumber(facts.known ? facts.size : 0);
  _digest.AddNumber(facts.known ? static_cast<std::uint64_t>(facts.modifiedNs) : 0);
  // Tells an unknown file from an empty one whose time is 0.
  _digest.AddNumber(facts.known ? 1 : 0);
}

std::string SourcesDigest::Hex(std::size_t iCandidates) const {
  // A copy, so that adding the count leaves the running digest as it was.
  Digest digest = _digest;
  digest.AddNumber(iCandidates);
  return digest.Hex();
}

}  // namespace plmbatch
