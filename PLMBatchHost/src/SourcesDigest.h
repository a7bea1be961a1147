// What a run's identity says of its sources, taken candidate by candidate as the run tells them in batch
// order: each one's path with the size and modification time of its file as it was admitted, before any save
// of the run (a candidate refused, or that no worker told, has no admitted file: its file as it is then).
#pragma once

#include <cstddef>
#include <string>

#include "Digest.h"
#include "RunResults.h"

namespace plmbatch {

class SourcesDigest {
 public:
  void Add(const CandidateResult& iCandidate);
  // The digest of the iCandidates candidates added, as 64 hexadecimal digits.
  std::string Hex(std::size_t iCandidates) const;

 private:
  Digest _digest;
};

}  // namespace plmbatch
