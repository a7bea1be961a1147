// The host's own texts (verdict words, summary, errors, help), from the catalog "PLMBatchHost" in the
// language of the messages; English is compiled in.
#pragma once

#include <initializer_list>
#include <string>

namespace plmbatch {

// The text of iKey with its parameters in place of /p1, /p2...
std::string HostText(const char* iKey, std::initializer_list<std::string> iParameters = {});

// A verdict word followed by blanks up to the column where the names of a run's lines start.
std::string VerdictColumn(const char* iKey);

}  // namespace plmbatch
