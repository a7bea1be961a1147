// VELBaseUnknown: the reference-counted root of every component.
//
// A component answers interface queries, counts its references and is deleted by its last Release. The
// interfaces a component supports beyond its own class are found in the dictionary (VELDictionary.h): a
// query for an interface that the object's class does not implement itself asks the dictionary for a tie
// creation function registered for the object's meta class (or one of its bases) and that interface.
//
// Memory comes from the component allocator: `new` of a component answers null when the allocator does.
#pragma once

#include <atomic>
#include <cstddef>

#include "VELGUID.h"
#include "VELObjectModelerExport.h"
#include "VELTypes.h"

class VELMetaClass;

extern VEL_OM_EXPORT const VELIID IID_VELBaseUnknown;

namespace qzy::internal {
struct TieAccess;
}

using VELRefCount = std::atomic<unsigned long>;

class VEL_OM_EXPORT VELBaseUnknown {
 public:
  VELBaseUnknown();
  // A copy is a new component with its own count of 1 and no tie links.
  VELBaseUnknown(const VELBaseUnknown& iOther);
  // Assignment keeps this object's count and links.
  VELBaseUnknown& operator=(const VELBaseUnknown& iOther);

  // The table of virtual operations, in this order.
  virtual HRESULT QueryInterface(const VELIID& iIID, void** oObject);
  virtual unsigned long AddRef();
  virtual unsigned long Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* oCount);
  virtual HRESULT GetTypeInfo(unsigned int iIndex, unsigned long iLocale, void** oInfo);
  virtual HRESULT GetIDsOfNames(const VELIID& iIID, char** iNames, unsigned int iCount, unsigned long iLocale,
                                long* oIds);
  virtual HRESULT Invoke(long iId, const VELIID& iIID, unsigned long iLocale, unsigned short iFlags,
                         void* iParams, void* oResult, void* oException, unsigned int* oArgError);
  // Query by interface name: the interface as a component holding one reference, or null.
  virtual VELBaseUnknown* QueryInterface(const char* iInterfaceName);
  virtual ~VELBaseUnknown();
  virtual const VELMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* iClassName) const;
  // A tie answers its implementation object; any other component answers itself.
  virtual VELBaseUnknown* GetImpl() const;
  // Non-zero when the component stands for nothing (an empty handle or id).
  virtual int IsNull() const;
  // Non-zero when both are the same component (through ties too).
  virtual int IsEqual(const VELBaseUnknown* iOther) const;
  virtual HRESULT ChangeComponentState(int iFromState, int iToState, const void* iData);

  static const VELMetaClass* MetaObject();

  static void* operator new(std::size_t iSize) noexcept;
  static void operator delete(void* iBlock) noexcept;

  unsigned long GetRefCount() const { return _refCount.load(); }

 protected:
  // Fields used by the tie services (see VELTieServices.h).
  VELBaseUnknown* _impl = nullptr;     // a tie: the object it forwards to; others: null
  VELBaseUnknown* _owner = nullptr;    // a tie: the component whose chain holds it; others: null
  VELBaseUnknown* _tieChain = nullptr;  // a component: its first tie; a tie: the next tie of its owner
  VELRefCount _refCount{1};

  friend struct qzy::internal::TieAccess;
};
