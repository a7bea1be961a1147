// The tags of one side of a batch checked against its provider: a name it does not take, and for the File
// provider a value it would not read as its writer meant, or a ${NAME} that nothing defines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BatchFile.h"

namespace plmbatch {

// Each problem as (line, text). iListed is what the provider's GetListOfTagParameter gives. The variables
// are those of the current batch context (and the environment), as the provider substitutes them.
void CheckTags(const ProviderSide& iSide, const std::vector<std::string>& iListed, int iOwner,
               std::vector<std::pair<int, std::string>>& oProblems);

}  // namespace plmbatch
