// The provider interface: its identifier and meta class.
#include "VELIPLMBatchProvider.h"

#include "VELTieServices.h"

const VELIID IID_VELIPLMBatchProvider = {
    0x5a3c1e70, 0x2b4d, 0x4f1a, {0x9c, 0x61, 0x0d, 0x8e, 0x47, 0xb2, 0x13, 0x01}};

// The meta class is registered on the first call, with VELBaseUnknown's as its parent; later calls
// return the same pointer.
const VELMetaClass* VELIPLMBatchProvider::MetaObject() {
  static const VELMetaClass* const meta = qzy::internal::Interface_InitMetaObject(
      IID_VELIPLMBatchProvider, "VELIPLMBatchProvider", VELBaseUnknown::MetaObject());
  return meta;
}
