// VELRawCollint: a list of int, indexed from 1 to Size().
#pragma once

#include <vector>

#include "VELSystemExport.h"

class VEL_SYSTEM_EXPORT VELRawCollint {
 public:
  int Size() const { return static_cast<int>(_values.size()); }
  // 1-based; an index out of [1, Size()] is a fatal error.
  int operator[](int iIndex) const;
  int& operator[](int iIndex);
  void Append(int iValue) { _values.push_back(iValue); }
  void RemoveAll() { _values.clear(); }

 private:
  std::vector<int> _values;
};
