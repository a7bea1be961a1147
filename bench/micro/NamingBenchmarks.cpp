// The names of one document: the renaming rules (GetNewName) and the duplicate-name service over lists of
// 10, 10,000 and 100,000 paths.
#include <benchmark/benchmark.h>

#include "MicroFixture.h"
#include "PLMBatchFileServices.h"
#include "PLMBatchProviderFileTestAccess.h"

namespace {

using Access = PLMBatchProviderFileAdapterTestAccess;
using micro::U;

// Renaming on, with an appended text and an insertion: every rule runs.
void BM_GetNewName(benchmark::State& state) {
  micro::ProviderSetup setup;
  setup.SetTag("Rename_scope", "Yes");
  setup.SetTag("Append_string_status", "Yes");
  setup.SetTag("Append_string", "_REL");
  setup.SetTag("Insert_Mode", "Insert");
  setup.SetTag("Insert_string", "A-");
  setup.SetTag("Insert_fromcolumn", "5");
  const VELUnicodeString name("PUMP_BODY.model");
  if (Access::GetNewName(setup.Provider(), name) != "PUMPA-_BODY_REL.model") {
    state.SkipWithError("the renaming rules do not give the expected name");
    return;
  }
  for (auto _ : state) {
    VELUnicodeString renamed = Access::GetNewName(setup.Provider(), name);
    benchmark::DoNotOptimize(renamed);
  }
}
BENCHMARK(BM_GetNewName);

// The call the save makes in a flat target: the file name of a listed document, kept when no other listed
// document bears it. The list's index is built by the first call, before the timing.
void BM_DuplicateFileName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const VELListValVELUnicodeString documents = micro::PathList("C:\\src", count);
  const VELUnicodeString listed = U("f" + std::to_string(count / 2) + ".model");
  int counter = 0;
  VELUnicodeString name = listed;
  if (PLMBatchFileServices::XXXHandleDuplicateFileName(documents, name, counter, 0, 1) != S_OK) {
    state.SkipWithError("a listed name that no other document bears was changed");
    return;
  }
  for (auto _ : state) {
    name = listed;
    benchmark::DoNotOptimize(
        PLMBatchFileServices::XXXHandleDuplicateFileName(documents, name, counter, 0, 1));
  }
}
BENCHMARK(BM_DuplicateFileName)->Arg(10)->Arg(10000)->Arg(100000);

}  // namespace
