// PLMBatchProviderFileComp: the companion component that every provider owns. It adds nothing to
// VELBaseUnknown but a class of its own, for which another module may register the provider's UI in the
// dictionary; the provider asks it for that interface (SetProviderUI).
#pragma once

#include "VELBaseUnknown.h"

class VELMetaClass;

class PLMBatchProviderFileComp : public VELBaseUnknown {
 public:
  PLMBatchProviderFileComp() = default;
  PLMBatchProviderFileComp(const PLMBatchProviderFileComp&) = delete;
  PLMBatchProviderFileComp& operator=(const PLMBatchProviderFileComp&) = delete;
  ~PLMBatchProviderFileComp() override;

  // Answered from the class's own meta class ("PLMBatchProviderFileComp", base VELBaseUnknown).
  const VELMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* iClassName) const override;

  // Created on first use, then kept for the life of the module.
  static const VELMetaClass* MetaObject();
};
