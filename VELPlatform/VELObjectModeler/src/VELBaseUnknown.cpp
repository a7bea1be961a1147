/*
 * Implements the base object of the component model: reference counting, interface queries and
 * class identity. A query by name is first turned into an identifier and then takes the same path
 * as a query by identifier, which finds a creation function in the dictionary and has it supply a
 * tie. GetMetaObject feeds that lookup as well as IsA and IsAKindOf, so the class it reports
 * decides all three.
 */
#include "VELBaseUnknown.h"

#include <cstring>

#include "VELComponentAllocator.h"
#include "VELDictionaryLookup.h"
#include "VELGUIDHash.h"
#include "VELTieAccess.h"
#include "VELTieServices.h"

constinit const VELIID IID_VELBaseUnknown = qzy::internal::GuidFromName("VELBaseUnknown");

VELBaseUnknown::VELBaseUnknown() = default;

// Takes nothing from the source: its count and tie links describe references to that object, not
// to the new one.
VELBaseUnknown::VELBaseUnknown(const VELBaseUnknown& /*iOther*/) : VELBaseUnknown() {}

// Leaves the count and tie links alone, since existing references still point to this object after
// the assignment.
VELBaseUnknown& VELBaseUnknown::operator=(const VELBaseUnknown& /*iOther*/) {
  return *this;
}

VELBaseUnknown::~VELBaseUnknown() = default;

HRESULT VELBaseUnknown::QueryInterface(const VELIID& iIID, void** oObject) {
  if (!oObject) return E_INVALIDARG;
  *oObject = nullptr;
  // No tie is needed here: the object answers for itself, with one reference added for the caller.
  if (iIID == IID_VELBaseUnknown) {
    AddRef();
    *oObject = this;
    return S_OK;
  }
  const VELTieCreateFunction create = qzy::internal::LookupTieCreation(GetMetaObject(), iIID, this);
  if (!create) return E_NOINTERFACE;
  // Unlike the branch above, nothing is added to the count, so create must return an object that
  // already carries the caller's reference.
  VELBaseUnknown* tie = create(this, nullptr);
  if (!tie) return E_OUTOFMEMORY;
  *oObject = tie;
  return S_OK;
}

unsigned long VELBaseUnknown::AddRef() {
  return ++_refCount;
}

unsigned long VELBaseUnknown::Release() {
  // Kept in a local because _refCount must not be read once the object has been deleted.
  const unsigned long count = --_refCount;
  if (count == 0) delete this;
  return count;
}

HRESULT VELBaseUnknown::GetTypeInfoCount(unsigned int* oCount) {
  if (!oCount) return E_INVALIDARG;
  *oCount = 0;  // components publish no type information
  return S_OK;
}

HRESULT VELBaseUnknown::GetTypeInfo(unsigned int /*iIndex*/, unsigned long /*iLocale*/, void** oInfo) {
  if (oInfo) *oInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT VELBaseUnknown::GetIDsOfNames(const VELIID& /*iIID*/, char** /*iNames*/, unsigned int /*iCount*/,
                                      unsigned long /*iLocale*/, long* /*oIds*/) {
  return E_NOTIMPL;
}

HRESULT VELBaseUnknown::Invoke(long /*iId*/, const VELIID& /*iIID*/, unsigned long /*iLocale*/,
                               unsigned short /*iFlags*/, void* /*iParams*/, void* /*oResult*/,
                               void* /*oException*/, unsigned int* /*oArgError*/) {
  return E_NOTIMPL;
}

VELBaseUnknown* VELBaseUnknown::QueryInterface(const char* iInterfaceName) {
  if (!iInterfaceName) return nullptr;
  const VELIID* iid = nullptr;
  if (std::strcmp(iInterfaceName, "VELBaseUnknown") == 0) {
    iid = &IID_VELBaseUnknown;
  } else if (const VELMetaClass* meta = VELMetaClass::Find(iInterfaceName)) {
    // The name of a component class is refused: a null identifier makes the query below return
    // null.
    iid = meta->GetTypeOfClass() == TypeOfClass_Interface ? meta->GetInterfaceId() : nullptr;
  }
  void* found = nullptr;
  if (!iid || FAILED(QueryInterface(*iid, &found))) return nullptr;
  return static_cast<VELBaseUnknown*>(found);
}

const VELMetaClass* VELBaseUnknown::GetMetaObject() const {
  return MetaObject();
}

const char* VELBaseUnknown::IsA() const {
  const VELMetaClass* meta = GetMetaObject();
  return meta ? meta->GetClassName() : "";
}

int VELBaseUnknown::IsAKindOf(const char* iClassName) const {
  const VELMetaClass* meta = GetMetaObject();
  return meta ? meta->IsAKindOf(iClassName) : 0;
}

// Returns the object behind a tie, or this object when _impl is not set; no reference is added for
// the caller.
VELBaseUnknown* VELBaseUnknown::GetImpl() const {
  return _impl ? _impl : const_cast<VELBaseUnknown*>(this);
}

int VELBaseUnknown::IsNull() const {
  return 0;
}

// Both sides are reduced to the component they stand for, so two ties on one component are equal
// although their addresses differ.
int VELBaseUnknown::IsEqual(const VELBaseUnknown* iOther) const {
  if (!iOther) return 0;
  using qzy::internal::TieAccess;
  return TieAccess::Component(this) == TieAccess::Component(iOther) ? 1 : 0;
}

HRESULT VELBaseUnknown::ChangeComponentState(int /*iFromState*/, int /*iToState*/, const void* /*iData*/) {
  return E_NOTIMPL;
}

const VELMetaClass* VELBaseUnknown::MetaObject() {
  // Initialised once, on the first call; the null base ends every walk up the bases that gets
  // here.
  static const VELMetaClass* const meta = qzy::internal::fct_RetrieveMetaObject(
      "VELBaseUnknown", TypeOfClass_Component, nullptr, "", "VELObjectModeler", sizeof(VELBaseUnknown));
  return meta;
}

// Because this is noexcept, a null result makes the new expression yield null without running the
// constructor.
void* VELBaseUnknown::operator new(std::size_t iSize) noexcept {
  return VELComponentAllocate(iSize);
}

void VELBaseUnknown::operator delete(void* iBlock) noexcept {
  VELComponentFree(iBlock);
}
