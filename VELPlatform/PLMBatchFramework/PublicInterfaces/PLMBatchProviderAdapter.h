// PLMBatchProviderAdapter: the base class of providers. It holds the batch context a provider is bound to
// (not owned) and its UI object: a subclass stores the UI with one reference, which this class releases
// when it is destroyed (or earlier, when the subclass asks through ReleaseProviderUI).
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELBaseUnknown.h"

class VELBatchContext;
class VELIPLMBatchProviderUI;
class VELMetaClass;

class VEL_BATCH_EXPORT PLMBatchProviderAdapter : public VELBaseUnknown {
 public:
  PLMBatchProviderAdapter();
  // A copy is bound to the same batch context and holds no UI: the UI reference stays with the original.
  PLMBatchProviderAdapter(const PLMBatchProviderAdapter& iOther);
  PLMBatchProviderAdapter& operator=(const PLMBatchProviderAdapter& iOther);
  ~PLMBatchProviderAdapter() override;

  const VELMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* iClassName) const override;
  // The provider's UI object (no reference given), null when it has none.
  virtual VELIPLMBatchProviderUI* GetProviderUI();

  static const VELMetaClass* MetaObject();

 protected:
  // Drops the UI's reference now and leaves the provider without UI; nothing when it has none.
  void ReleaseProviderUI();

  VELBatchContext* _batchCtxt = nullptr;
  VELIPLMBatchProviderUI* _providerUI = nullptr;
};
