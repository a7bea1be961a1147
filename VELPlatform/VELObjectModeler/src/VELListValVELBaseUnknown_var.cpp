/*
 * Element access and editing for two lists of components, one of VELBaseUnknown_var handles and
 * one that hands out plain pointers. Positions run from 1 to Size(), so position 3 is _items[2],
 * and 0 is free to mean "not found".
 */
#include "VELListValVELBaseUnknown_var.h"

#include "VELFatalError.h"

const VELBaseUnknown_var& VELListValVELBaseUnknown_var::operator[](int iIndex) const {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "iIndex >= 1 && iIndex <= Size()");
  return _items[static_cast<std::size_t>(iIndex - 1)];
}

VELBaseUnknown_var& VELListValVELBaseUnknown_var::operator[](int iIndex) {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "iIndex >= 1 && iIndex <= Size()");
  return _items[static_cast<std::size_t>(iIndex - 1)];
}

void VELListValVELBaseUnknown_var::Append(const VELListValVELBaseUnknown_var& iOther) {
  if (&iOther == this) {
    // A vector may not insert a range of its own elements, since growing can move them while they
    // are read.
    const std::vector<VELBaseUnknown_var> copy = _items;
    _items.insert(_items.end(), copy.begin(), copy.end());
    return;
  }
  _items.insert(_items.end(), iOther._items.begin(), iOther._items.end());
}

// Compares addresses only, so a tie and its component differ here although IsEqual treats them as
// equal.
int VELListValVELBaseUnknown_var::Locate(const VELBaseUnknown* iObject) const {
  for (std::size_t i = 0; i < _items.size(); ++i) {
    if (_items[i].get() == iObject) return static_cast<int>(i) + 1;
  }
  return 0;
}

int VELListValVELBaseUnknown_var::RemovePosition(int iIndex) {
  if (iIndex < 1 || iIndex > Size()) return 0;
  // Later elements move down: after position 2 is removed, the former position 3 is position 2.
  _items.erase(_items.begin() + (iIndex - 1));
  return 1;
}

VELBaseUnknown* VELListPtrVELBaseUnknown::operator[](int iIndex) const {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "iIndex >= 1 && iIndex <= Size()");
  return _items[static_cast<std::size_t>(iIndex - 1)];
}

int VELListPtrVELBaseUnknown::Append(VELBaseUnknown* iObject) {
  _items.push_back(iObject);
  return 1;
}
