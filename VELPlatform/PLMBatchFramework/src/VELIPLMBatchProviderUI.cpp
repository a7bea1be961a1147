// The provider UI interface: its identifier and meta class.
#include "VELIPLMBatchProviderUI.h"

#include "VELTieServices.h"

const VELIID IID_VELIPLMBatchProviderUI = {
    0x5a3c1e71, 0x2b4d, 0x4f1a, {0x9c, 0x61, 0x0d, 0x8e, 0x47, 0xb2, 0x13, 0x02}};

const VELMetaClass* VELIPLMBatchProviderUI::MetaObject() {
  static const VELMetaClass* const meta = qzy::internal::Interface_InitMetaObject(
      IID_VELIPLMBatchProviderUI, "VELIPLMBatchProviderUI", VELBaseUnknown::MetaObject());
  return meta;
}
