// "Did you mean": the known name closest to one that was mistyped.
#pragma once

#include <string>
#include <vector>

namespace plmbatch {

// The name of iKnown nearest to iWritten (letter case aside) by insertions, deletions, substitutions and
// swaps of neighbours, when it is near enough to be a typing mistake (at most a third of its letters,
// and at least one); "" when none is.
std::string ClosestName(const std::string& iWritten, const std::vector<std::string>& iKnown);

}  // namespace plmbatch
