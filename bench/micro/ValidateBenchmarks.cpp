// ValidateDoc: the admission of one real file that is not yet among 10, 10,000 and 100,000 accepted paths.
// The list's position index is built by the first call, before the timing.
#include <benchmark/benchmark.h>

#include "MicroFixture.h"
#include "VELDocumentTypes.h"

namespace {

void BM_ValidateDoc(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  micro::TempFolder folder;
  folder.WriteFile("in/PUMP_BODY.model", 4096);
  VELDocumentTypes::Register("model", "Model");
  micro::ProviderSetup setup;
  const VELListValVELUnicodeString accepted = micro::PathList(folder.Windows("in"), count);
  const VELUnicodeString candidate = micro::U(folder.Windows("in/PUMP_BODY.model"));

  VELUnicodeString report;
  int verdict = -1;
  VELUnicodeString path = candidate;
  setup.Provider().ValidateDoc(path, accepted, verdict, &report);
  if (verdict != 0) {
    state.SkipWithError(("the candidate is refused: " + report.ToUtf8()).c_str());
    return;
  }
  for (auto _ : state) {
    path = candidate;
    setup.Provider().ValidateDoc(path, accepted, verdict, &report);
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK(BM_ValidateDoc)->Arg(10)->Arg(10000)->Arg(100000);

}  // namespace
