// The candidate documents of a batch: its <Document> entries and the files its <Folder> entries list.
#pragma once

#include <string>
#include <vector>

#include "BatchFile.h"

namespace plmbatch {

struct Candidate {
  std::string written;  // as the batch file (or the folder listing) gives it, for messages
  std::string path;     // canonical Windows form, handed to the provider; empty when refusal is set
  Modified modified = Modified::Yes;  // whether it counts as modified
  std::string refusal;  // why the host refuses it before the provider sees it ("" when it does not)
};

// Collects the candidates in batch order, folders listed in sorted order. False with oError
// ("<file>:<line>: ...") when a folder cannot be listed.
bool CollectCandidates(const BatchFile& iBatch, std::vector<Candidate>& oCandidates, std::string& oError);

// Name patterns with * and ?, matched without regard to letter case.
bool MatchesPattern(const std::string& iName, const std::string& iPattern);

}  // namespace plmbatch
