#include "VELListPositionIndex.h"

#include <algorithm>

VELListPositionIndex::VELListPositionIndex(const VELListValVELUnicodeString& iList) {
  const int size = iList.Size();
  _positions.reserve(static_cast<std::size_t>(size));
  for (int position = 1; position <= size; ++position) OnAppend(iList[position], position);
}

void VELListPositionIndex::OnAppend(const VELUnicodeString& iValue, int iPosition) {
  auto [entry, inserted] = _positions.try_emplace(iValue.Utf16());
  if (inserted) {
    entry->second.first = iPosition;
  } else {
    entry->second.later.push_back(iPosition);
  }
}

int VELListPositionIndex::Find(const VELUnicodeString& iValue, int iFrom) const {
  const auto entry = _positions.find(iValue.Utf16());
  if (entry == _positions.end()) return 0;
  const Positions& positions = entry->second;
  if (iFrom <= positions.first) return positions.first;
  const auto later = std::lower_bound(positions.later.begin(), positions.later.end(), iFrom);
  return later == positions.later.end() ? 0 : *later;
}
