// A trace call while the trace is off: as the code writes it (the activity tested first, so that no argument
// text is made) and as a bare call of a trace function.
#include <benchmark/benchmark.h>

#include "VELTrace.h"
#include "VELUnicodeString.h"

namespace {

void BM_DisabledTraceGuarded(benchmark::State& state) {
  BatchTrace.SetActive(false);
  const VELUnicodeString path("C:\\src\\parts\\PUMP_BODY.model");
  for (auto _ : state) {
    if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Write OK <%s>", path.ConvertToChar());
    benchmark::ClobberMemory();  // the activity is read again at every call, as between two real calls
  }
}
BENCHMARK(BM_DisabledTraceGuarded);

void BM_DisabledTraceCall(benchmark::State& state) {
  BatchTrace.SetActive(false);
  for (auto _ : state) {
    BatchTraceLog("File:GetNewName <%s>", "PUMP_BODY.model");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledTraceCall);

}  // namespace
