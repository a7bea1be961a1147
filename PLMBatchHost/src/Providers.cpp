#include "Providers.h"

#include "VELDictionary.h"

namespace plmbatch {

bool CreateProvider(const std::string& iName, ProviderHandle& oProvider, std::string& oError) {
  std::string known;
  for (const std::string& lateType : VELDictionary::ListImplementations("VELIPLMBatchProvider")) {
    void* object = nullptr;
    if (FAILED(VELDictionary::CreateInstance(lateType.c_str(), IID_VELIPLMBatchProvider, &object)) || !object)
      continue;
    ProviderHandle candidate(static_cast<VELIPLMBatchProvider*>(object));
    const std::string name = candidate->GetPLMBatchProviderName().ToUtf8();
    if (name == iName) {
      oProvider = candidate;
      return true;
    }
    known += (known.empty() ? "" : ", ") + name;
  }
  oError = "no provider named \"" + iName + "\" among the loaded modules" +
           (known.empty() ? std::string(" (none is loaded)") : " (loaded: " + known + ")");
  return false;
}

}  // namespace plmbatch
