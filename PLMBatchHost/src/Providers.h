// The providers of a batch, found among the implementations of VELIPLMBatchProvider that the loaded
// modules registered, by the name each answers.
#pragma once

#include <string>

#include "VELBaseUnknown_var.h"
#include "VELIPLMBatchProvider.h"

namespace plmbatch {

// One provider instance; releases its reference when it goes.
class ProviderHandle {
 public:
  ProviderHandle() = default;
  explicit ProviderHandle(VELIPLMBatchProvider* iAdopted) : _ref(VELBaseUnknown_var::Adopt(iAdopted)) {}
  VELIPLMBatchProvider* operator->() const { return static_cast<VELIPLMBatchProvider*>(_ref.get()); }
  VELIPLMBatchProvider* get() const { return static_cast<VELIPLMBatchProvider*>(_ref.get()); }
  explicit operator bool() const { return static_cast<bool>(_ref); }

 private:
  VELBaseUnknown_var _ref;
};

// A new instance of the provider named iName. False with oError when no loaded module has one.
bool CreateProvider(const std::string& iName, ProviderHandle& oProvider, std::string& oError);

}  // namespace plmbatch
