// Lists of components: handles that hold a reference each, and raw pointers.
#pragma once

#include <vector>

#include "VELBaseUnknown_var.h"
#include "VELObjectModelerExport.h"

// A list of handles, indexed from 1 to Size(); each entry holds one reference (or is a null handle).
class VEL_OM_EXPORT VELListValVELBaseUnknown_var {
 public:
  int Size() const { return static_cast<int>(_items.size()); }
  // 1-based; an index out of [1, Size()] is a fatal error.
  const VELBaseUnknown_var& operator[](int iIndex) const;
  VELBaseUnknown_var& operator[](int iIndex);
  void Append(const VELBaseUnknown_var& iHandle) { _items.push_back(iHandle); }
  void Append(const VELListValVELBaseUnknown_var& iOther);
  // 1-based position of the entry holding iObject, 0 when absent.
  int Locate(const VELBaseUnknown* iObject) const;
  int RemovePosition(int iIndex);
  void RemoveAll() { _items.clear(); }

 private:
  std::vector<VELBaseUnknown_var> _items;
};

// A list of raw component pointers, indexed from 1; it holds no references of its own.
class VEL_OM_EXPORT VELListPtrVELBaseUnknown {
 public:
  int Size() const { return static_cast<int>(_items.size()); }
  VELBaseUnknown* operator[](int iIndex) const;
  // Answers 1.
  int Append(VELBaseUnknown* iObject);
  void RemoveAll() { _items.clear(); }

 private:
  std::vector<VELBaseUnknown*> _items;
};
