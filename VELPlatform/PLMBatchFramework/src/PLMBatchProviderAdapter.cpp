// The base class of providers: its meta class and the batch context and UI it holds.
#include "PLMBatchProviderAdapter.h"

#include "VELIPLMBatchProviderUI.h"
#include "VELMetaClass.h"
#include "VELTieServices.h"

PLMBatchProviderAdapter::PLMBatchProviderAdapter() = default;

// The copy shares the batch context but starts without a UI. The destructor releases the held UI,
// so copying the pointer alone would release one reference twice.
PLMBatchProviderAdapter::PLMBatchProviderAdapter(const PLMBatchProviderAdapter& iOther)
    : VELBaseUnknown(iOther), _batchCtxt(iOther._batchCtxt), _providerUI(nullptr) {}

// The UI reference is not copied: each object keeps the UI it holds.
PLMBatchProviderAdapter& PLMBatchProviderAdapter::operator=(const PLMBatchProviderAdapter& iOther) {
  if (this != &iOther) {
    VELBaseUnknown::operator=(iOther);
    _batchCtxt = iOther._batchCtxt;
  }
  return *this;
}

PLMBatchProviderAdapter::~PLMBatchProviderAdapter() {
  ReleaseProviderUI();
}

void PLMBatchProviderAdapter::ReleaseProviderUI() {
  if (_providerUI == nullptr) return;
  _providerUI->Release();
  // Cleared so that a further call, such as the one from the destructor, does not release again.
  _providerUI = nullptr;
}

const VELMetaClass* PLMBatchProviderAdapter::MetaObject() {
  // Built on the first call and kept for the life of the process. The base class's meta object is
  // an argument, so it is obtained before this one is made.
  static const VELMetaClass* const meta = qzy::internal::fct_RetrieveMetaObject(
      "PLMBatchProviderAdapter", TypeOfClass_Implementation, VELBaseUnknown::MetaObject(), "",
      "PLMBatchFramework", sizeof(PLMBatchProviderAdapter));
  return meta;
}

const VELMetaClass* PLMBatchProviderAdapter::GetMetaObject() const {
  return MetaObject();
}

const char* PLMBatchProviderAdapter::IsA() const {
  return "PLMBatchProviderAdapter";
}

int PLMBatchProviderAdapter::IsAKindOf(const char* iClassName) const {
  const VELMetaClass* meta = GetMetaObject();
  // A null class name or a missing meta object answers 0.
  return iClassName && meta ? meta->IsAKindOf(iClassName) : 0;
}

// No reference is added for the caller. The pointer is borrowed and must not be used after
// ReleaseProviderUI or the destruction of this object.
VELIPLMBatchProviderUI* PLMBatchProviderAdapter::GetProviderUI() {
  return _providerUI;
}
