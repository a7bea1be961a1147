// The position index of VELListValVELUnicodeString::Locate: for each distinct value, its positions in
// ascending order, so that a lookup costs O(1) from the start of the list and O(log k) from further on.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "VELListValVELUnicodeString.h"

class VELListPositionIndex final : public VELListIndex {
 public:
  static constexpr const char* kName = "VELListValVELUnicodeString.Positions";

  explicit VELListPositionIndex(const VELListValVELUnicodeString& iList);
  void OnAppend(const VELUnicodeString& iValue, int iPosition) override;

  // The first position of iValue at or after iFrom; 0 when there is none.
  int Find(const VELUnicodeString& iValue, int iFrom) const;

 private:
  // Most values occur once: the first position is kept inline, the others only when there are some.
  struct Positions {
    int first = 0;
    std::vector<int> later;
  };
  std::unordered_map<std::u16string, Positions> _positions;
};
