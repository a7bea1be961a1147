// The file-name index of a list of paths: for each file name (the part after the last backslash), case
// folded, how many entries bear it. Kept on the list's buffer, so that every copy of the list shares it.
#pragma once

#include <string>
#include <unordered_map>

#include "VELListValVELUnicodeString.h"

class VELFileNameIndex final : public VELListIndex {
 public:
  static constexpr const char* kName = "PLMBatchFileServices.FileNames";

  explicit VELFileNameIndex(const VELListValVELUnicodeString& iList);
  void OnAppend(const VELUnicodeString& iValue, int iPosition) override;

  // How many entries bear this folded file name.
  int Count(const std::u16string& iFoldedName) const;

  // The case-folded file name of a path.
  static std::u16string FoldedFileName(const std::u16string& iPath);

 private:
  std::unordered_map<std::u16string, int> _counts;
};
