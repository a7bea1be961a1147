// The position index of VELListValVELUnicodeString::Locate: for each distinct value, its positions in
// ascending order, so that a lookup costs O(1) from the start of the list and O(log k) from further on.
//
// The index holds no copy of the values: an open-addressing table of first positions (with their hashes)
// looks values up in the buffer's own entries, which the index reads but never outlives.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "VELListValVELUnicodeString.h"

class VELListPositionIndex final : public VELListIndex {
 public:
  static constexpr const char* kName = "VELListValVELUnicodeString.Positions";

  // Indexes every entry of iValues, the entries of the buffer that owns the index.
  explicit VELListPositionIndex(const std::vector<VELUnicodeString>& iValues);
  void OnAppend(const VELUnicodeString& iValue, int iPosition) override;

  // The first position of iValue at or after iFrom; 0 when there is none.
  int Find(const VELUnicodeString& iValue, int iFrom) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    int first = 0;  // 1-based position of the value's first entry; 0 for a free slot
  };

  static std::uint32_t HashOf(const VELUnicodeString& iValue);
  // The slot of iValue, or the free slot where it would go.
  std::size_t SlotOf(const VELUnicodeString& iValue, std::uint32_t iHash) const;
  void Grow();

  const std::vector<VELUnicodeString>& _values;
  std::vector<Slot> _slots;  // a power of two in size, at most half full
  std::size_t _used = 0;
  // The later positions of the values that occur more than once, by their first position.
  std::unordered_map<int, std::vector<int>> _later;
};
