// What a document's save did beyond its messages: the mapping line that placed it and whether it fell back
// from a later one, read from its target and the mapping lines as the output provider holds them.
#pragma once

#include <string>
#include <vector>

#include "RunResults.h"

namespace plmbatch {

struct MappingFolders {
  std::string in, out;  // the IN and OUT folders of one Directory_mapping line, in Windows form
};

// The IN and OUT folders of a line "IN=<folder> OUT=<folder> RES=<text>"; false when it does not split so.
bool SplitMappingLine(const std::string& iLine, MappingFolders& oFolders);

// Sets the mapping fields of a saved document from its target: the line (1-based among iLines) whose OUT
// holds the target, and whether a later line for the document's own folder was passed over (the provider
// takes the last line for that folder, and an earlier one, or "\ PLMBATCH \", when its folder cannot be
// made). A document without a target has no mapping to tell.
void ReadMappingOf(DocumentResult& ioDoc, const std::vector<MappingFolders>& iLines);

}  // namespace plmbatch
