/*
 * Gives 1-based access to a collection of ints, with index 1 reaching element 0 of _values and the
 * writable form returning a reference.
 */
#include "VELRawCollint.h"

#include "VELFatalError.h"

int VELRawCollint::operator[](int iIndex) const {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "VELRawCollint index in [1, Size()]");
  return _values[static_cast<std::size_t>(iIndex - 1)];
}

int& VELRawCollint::operator[](int iIndex) {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "VELRawCollint index in [1, Size()]");
  return _values[static_cast<std::size_t>(iIndex - 1)];
}
