/*
 * Looks up list positions by value in a hash table with linear probing. A slot holds only a hash
 * and a 1-based first position; equality is settled by reading the list's entry at that position.
 * Repeats go to a side list that Find bisects, so positions must be appended in ascending order.
 */
#include "VELListPositionIndex.h"

#include <algorithm>
#include <functional>

VELListPositionIndex::VELListPositionIndex(const std::vector<VELUnicodeString>& iValues) : _values(iValues) {
  // 1000 values get 2048 slots, so the appends below never trigger Grow.
  std::size_t size = 16;
  while (size < 2 * iValues.size()) size *= 2;
  _slots.resize(size);
  for (std::size_t position = 1; position <= iValues.size(); ++position)
    OnAppend(iValues[position - 1], static_cast<int>(position));
}

std::uint32_t VELListPositionIndex::HashOf(const VELUnicodeString& iValue) {
  return static_cast<std::uint32_t>(std::hash<VELUnicodeString>{}(iValue));
}

std::size_t VELListPositionIndex::SlotOf(const VELUnicodeString& iValue, std::uint32_t iHash) const {
  const std::size_t mask = _slots.size() - 1;
  // The probe ends because at least half the slots are free.
  for (std::size_t at = iHash & mask;; at = (at + 1) & mask) {
    const Slot& slot = _slots[at];
    if (slot.first == 0) return at;
    if (slot.hash == iHash && _values[static_cast<std::size_t>(slot.first - 1)] == iValue) return at;
  }
}

void VELListPositionIndex::Grow() {
  std::vector<Slot> old(_slots.size() * 2);
  old.swap(_slots);
  const std::size_t mask = _slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.first == 0) continue;
    // The stored hash suffices here: the slots hold distinct values, so no strings are compared.
    std::size_t at = slot.hash & mask;
    while (_slots[at].first != 0) at = (at + 1) & mask;
    _slots[at] = slot;
  }
}

void VELListPositionIndex::OnAppend(const VELUnicodeString& iValue, int iPosition) {
  const std::uint32_t hash = HashOf(iValue);
  Slot& slot = _slots[SlotOf(iValue, hash)];
  if (slot.first != 0) {
    _later[slot.first].push_back(iPosition);
    return;
  }
  slot = {hash, iPosition};
  // With 16 slots, the ninth distinct value doubles the table; Grow invalidates the slot
  // reference.
  if (2 * ++_used > _slots.size()) Grow();
}

int VELListPositionIndex::Find(const VELUnicodeString& iValue, int iFrom) const {
  const Slot& slot = _slots[SlotOf(iValue, HashOf(iValue))];
  if (slot.first == 0) return 0;
  if (iFrom <= slot.first) return slot.first;
  const auto later = _later.find(slot.first);
  if (later == _later.end()) return 0;
  // For positions 2, 5 and 9, iFrom 6 gives 9.
  const auto found = std::lower_bound(later->second.begin(), later->second.end(), iFrom);
  return found == later->second.end() ? 0 : *found;
}
