// The index of a mapping list that finds the lines of a source directory without splitting every line for
// every document (lines split as PLMBatchMappingLine.h says).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

namespace plmbatchfile {

// The lines of a mapping list by their exact IN value, kept on the list's buffer: built on first use, told of
// appends, dropped by any other change of the list.
class MappingIndex final : public VELListIndex {
 public:
  static constexpr const char* kName = "PLMBatchProviderFile.MappingLines";

  explicit MappingIndex(const VELListValVELUnicodeString& iLines);
  void OnAppend(const VELUnicodeString& iLine, int iPosition) override;

  // The 1-based positions of the lines whose IN is exactly iDirectory, in increasing order; null when none.
  const std::vector<int>* LinesOf(const VELUnicodeString& iDirectory) const;
  // The OUT value of the line at 1-based position iPosition.
  const VELUnicodeString& OutOf(int iPosition) const {
    return _outs[static_cast<std::size_t>(iPosition - 1)];
  }

 private:
  std::vector<VELUnicodeString> _outs;
  std::unordered_map<std::u16string, std::vector<int>> _linesByIn;
};

}  // namespace plmbatchfile
