/*
 * Indexes a mapping list by source directory: each line is split once, when added, and lookups
 * then use the stored values.
 */
#include "PLMBatchProviderFileMappingLines.h"

#include "PLMBatchMappingLine.h"

namespace plmbatchfile {
MappingIndex::MappingIndex(const VELListValVELUnicodeString& iLines) {
  _outs.reserve(static_cast<std::size_t>(iLines.Size()));
  for (int i = 1; i <= iLines.Size(); ++i) OnAppend(iLines[i], i);
}

void MappingIndex::OnAppend(const VELUnicodeString& iLine, int iPosition) {
  VELUnicodeString in, out, res;
  PLMBatchSplitMappingLine(iLine, in, out, res);
  _outs.push_back(out);
  // Lines arrive in list order, which keeps the positions under each IN value increasing.
  _linesByIn[in.Utf16()].push_back(iPosition);
}

const std::vector<int>* MappingIndex::LinesOf(const VELUnicodeString& iDirectory) const {
  const auto found = _linesByIn.find(iDirectory.Utf16());
  return found == _linesByIn.end() ? nullptr : &found->second;
}

}  // namespace plmbatchfile
