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

// Whether the File provider replaces ${NAME} in the value of the tag iName before it reads it (only
// File_replace and SaveBackUpData; elsewhere "${NAME}" is used as written).
bool ReplacesVariables(const std::string& iName);

// Each ${NAME} of iValue in order, from "${" to the first "}" that follows (an unclosed one: to the end).
std::vector<std::string> VariablesIn(const std::string& iValue);

}  // namespace plmbatch
