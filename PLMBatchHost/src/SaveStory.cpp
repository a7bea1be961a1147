/*
 * Splits mapping lines into folders and tells from a saved document's target which line placed it,
 * comparing folders as plain strings, letter case included.
 */
#include "SaveStory.h"

#include "MappingLines.h"
#include "PLMBatchMappingLine.h"

namespace plmbatch {
namespace {

std::string FolderOf(const std::string& iPath) {
  const std::size_t slash = iPath.find_last_of('\\');
  return slash == std::string::npos ? "" : iPath.substr(0, slash);
}

}  // namespace

bool SplitMappingLine(const std::string& iLine, MappingFolders& oFolders) {
  if (PLMBatchCheckMappingLine(VELUnicodeString(iLine)) != PLMBatchMappingLineFault::None) return false;
  std::string res;
  SplitLine(iLine, oFolders.in, oFolders.out, res);
  return true;
}

void ReadMappingOf(DocumentResult& ioDoc, const std::vector<MappingFolders>& iLines) {
  ioDoc.mappingKnown = ioDoc.target.has_value();
  ioDoc.mappingLine = 0;
  ioDoc.fallback = false;
  if (!ioDoc.mappingKnown) return;
  const std::string source = FolderOf(ioDoc.id), target = FolderOf(*ioDoc.target);
  bool passedOver = false;  // a line for the source folder, later than the one that placed the document
  for (std::size_t i = iLines.size(); i-- > 0;) {
    if (iLines[i].in != source) continue;
    if (iLines[i].out == target) {
      ioDoc.mappingLine = static_cast<int>(i) + 1;
      break;
    }
    passedOver = true;
  }
  ioDoc.fallback = passedOver;
}

}  // namespace plmbatch
