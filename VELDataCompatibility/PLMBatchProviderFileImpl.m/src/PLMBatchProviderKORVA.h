// PLMBatchProviderKORVA: the implementation class of the File provider, the object that the tie of
// VELIPLMBatchProvider forwards to. It is the provider itself with its two document hooks bound to the
// platform's document services, and its own meta class (late type "PLMBatchProviderKORVALateType").
#pragma once

#include "PLMBatchProviderFileAdapter.h"

class VELMetaClass;

class PLMBatchProviderKORVA : public PLMBatchProviderFileAdapter {
 public:
  PLMBatchProviderKORVA() = default;
  PLMBatchProviderKORVA(const PLMBatchProviderKORVA&) = delete;
  PLMBatchProviderKORVA& operator=(const PLMBatchProviderKORVA&) = delete;
  ~PLMBatchProviderKORVA() override;

  const VELMetaClass* GetMetaObject() const override;
  const char* IsA() const override;
  int IsAKindOf(const char* iClassName) const override;

  // Created on first use, then kept for the life of the module.
  static const VELMetaClass* MetaObject();

 protected:
  // VELDocumentServices::Open, its answer unchanged.
  HRESULT OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag) override;
  // E_FAIL for a null descriptor; otherwise the descriptor's own GetAccessRight, its answer unchanged.
  HRESULT GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode, VELLibStatus& oStatus) override;
};
