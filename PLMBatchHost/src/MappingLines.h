// The host's side of mapping lines: a Directory_mapping value as the batch file writes it (IN and OUT in
// Windows form, a drive root, or native and relative to the batch file) made into the line the provider
// reads, and the lines that a <MappingTree> stands for. Lines are checked and split by the framework's
// PLMBatchMappingLine, as the provider splits them.
#pragma once

#include <string>
#include <vector>

#include "BatchFile.h"

namespace plmbatch {

struct MappingLine {
  std::string line;     // in the provider's form
  std::string in, out;  // its IN and OUT values, in the provider's form
};

// False with oError (no file or line in it) when the value would not be read as written, or when its IN or
// OUT cannot be converted.
bool ToProviderMappingLine(const std::string& iWritten, const std::string& iBatchFolder, MappingLine& oLine,
                           std::string& oError);

// The IN, OUT and RES values of a line, split as the provider splits it.
void SplitLine(const std::string& iLine, std::string& oIn, std::string& oOut, std::string& oRes);

// One line for each folder at and under the tree's IN, in listing order, each to the same relative folder
// under its OUT. Links to folders are not followed. False with oError when IN is no folder that can be
// listed.
bool ExpandMappingTree(const MappingTreeEntry& iTree, const std::string& iBatchFolder,
                       std::vector<std::string>& oLines, std::string& oError);

// A tree's OUT folder in the provider's form, with whether it exists as a folder; false when it cannot be
// converted.
bool TreeOutFolder(const MappingTreeEntry& iTree, const std::string& iBatchFolder, std::string& oOut,
                   bool& oExists);

// Makes iFolder (a Windows path) and every missing level above it, as cp and rsync make their destination:
// the folder a <MappingTree> writes into. In a dry run the levels are planned. False with oError when a level
// cannot be made.
bool MakeFolderAndParents(const std::string& iFolder, std::string& oError);

// The first two levels of an OUT folder (the drive and the folder under it), which the provider takes to
// exist and never makes.
std::string FirstTwoLevels(const std::string& iFolder);

}  // namespace plmbatch
