// getAndCreateTargetDir: a document's receiving directory found among 10 and 1,000 mapping lines. The
// documents come from every mapped folder in turn, as in a batch; KeepFileTree is off, so this is the lookup
// alone (no directory is checked or created).
#include <benchmark/benchmark.h>

#include <vector>

#include "MicroFixture.h"
#include "PLMBatchProviderFileTestAccess.h"

namespace {

using Access = PLMBatchProviderFileAdapterTestAccess;
using micro::U;

void BM_GetAndCreateTargetDir(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  micro::ProviderSetup setup;
  VELListValVELUnicodeString mapping;
  std::vector<VELUnicodeString> documents;
  for (int i = 0; i < lines; ++i) {
    const std::string folder = "d" + std::to_string(i);
    mapping.Append(U("IN=C:\\src\\" + folder + " OUT=D:\\dst\\" + folder + " RES=" + folder));
    documents.push_back(U("C:\\src\\" + folder + "\\PUMP_BODY.model"));
  }
  setup.Provider().SetOutputMappingDir(mapping);
  if (Access::GetAndCreateTargetDir(setup.Provider(), documents.front()) != "D:\\dst\\d0") {
    state.SkipWithError("the mapping does not give the expected target");
    return;
  }

  std::size_t next = 0;
  for (auto _ : state) {
    VELUnicodeString target = Access::GetAndCreateTargetDir(setup.Provider(), documents[next]);
    benchmark::DoNotOptimize(target);
    if (++next == documents.size()) next = 0;
  }
}
BENCHMARK(BM_GetAndCreateTargetDir)->Arg(10)->Arg(1000);

}  // namespace
