#include "RunIdentity.h"

#include <set>

#include "Digest.h"
#include "TagChecks.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

// The environment's values of the variables that the tags which replace them (File_replace, SaveBackUpData)
// name and neither the batch nor --var defines: a run in another environment runs another batch.
void AddEnvironmentValues(const BatchFile& iBatch, const HostOptions& iOptions, Digest& ioDigest) {
  std::set<std::string> names;
  for (const ProviderSide* side : {&iBatch.input, &iBatch.output})
    for (const TagSetting& tag : side->tags)
      if (ReplacesVariables(tag.name))
        for (const std::string& value : tag.values)
          for (const std::string& variable : VariablesIn(value))
            if (variable.back() == '}') names.insert(variable.substr(2, variable.size() - 3));
  const auto defined = [&](const std::string& iName) {
    for (const NamedValue& variable : iBatch.variables)
      if (variable.name == iName) return true;
    for (const auto& [name, value] : iOptions.variables)
      if (name == iName) return true;
    return false;
  };
  for (const std::string& name : names) {
    std::string value;
    if (defined(name)) continue;
    const bool set = velos::GetEnvironmentVariable(name, value);
    ioDigest.AddField(name);
    ioDigest.AddNumber(set ? 1 : 0);
    ioDigest.AddField(value);
  }
}

}  // namespace

RunIdentity IdentifyRun(const BatchFile& iBatch, const HostOptions& iOptions, const RunResult& iResult) {
  Digest batch;
  batch.AddField(iBatch.digest);
  batch.AddNumber(iOptions.variables.size());
  for (const auto& [name, value] : iOptions.variables) {
    batch.AddField(name);
    batch.AddField(value);
  }
  AddEnvironmentValues(iBatch, iOptions, batch);

  return {batch.Hex(), iResult.sources.Hex(iResult.candidates.size())};
}

}  // namespace plmbatch
