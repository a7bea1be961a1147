/*
 * Creates each registered implementation in turn and asks its name until one matches, gathering
 * the names passed over for the error text.
 */
#include "Providers.h"

#include "HostText.h"
#include "VELDictionary.h"

namespace plmbatch {

bool CreateProvider(const std::string& iName, ProviderHandle& oProvider, std::string& oError) {
  std::string known;
  for (const std::string& lateType : VELDictionary::ListImplementations("VELIPLMBatchProvider")) {
    void* object = nullptr;
    if (FAILED(VELDictionary::CreateInstance(lateType.c_str(), IID_VELIPLMBatchProvider, &object)) || !object)
      continue;
    // The handle takes over the reference, so a candidate that does not match is released at the
    // end of its turn.
    ProviderHandle candidate(static_cast<VELIPLMBatchProvider*>(object));
    const std::string name = candidate->GetPLMBatchProviderName().ToUtf8();
    if (name == iName) {
      oProvider = candidate;
      return true;
    }
    known += (known.empty() ? "" : ", ") + name;
  }
  oError = known.empty() ? HostText("Check.NoProviderLoaded", {iName})
                         : HostText("Check.NoProvider", {iName, known});
  return false;
}

}  // namespace plmbatch
