// SaveDocument without the copy: dry-run mode leaves out every change of the disk (the copy, the creation
// of folders, the back-up), so that what is timed is everything the save does around them, its checks of
// the disk included. The tags are those of the whole-job benchmark: the tree kept, replace on, no renaming.
#include <benchmark/benchmark.h>

#include "MicroFixture.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELDocumentTypes.h"
#include "VELOS.h"

namespace {

void BM_SaveDocumentWithoutCopy(benchmark::State& state) {
  micro::TempFolder folder;
  folder.WriteFile("src/parts/PUMP_BODY.model", 4096);
  folder.MakeFolder("dst/parts");
  VELDocumentTypes::Register("model", "Model");
  const std::string source = folder.Windows("src/parts/PUMP_BODY.model");

  micro::ProviderSetup setup;
  VELListValVELUnicodeString documents;
  documents.Append(micro::U(source));
  setup.Context().SetListOfDoc(documents);
  VELListValVELUnicodeString mapping;
  mapping.Append(
      micro::U("IN=" + folder.Windows("src/parts") + " OUT=" + folder.Windows("dst/parts") + " RES=x"));
  setup.Provider().SetOutputMappingDir(mapping);
  setup.SetTag("KeepFileTree", "Yes");
  setup.SetTag("File_replace", "Yes");
  setup.SetTag("Rename_scope", "No");

  VELDocument* document = micro::OpenDocument(source);
  if (document == nullptr) {
    state.SkipWithError("cannot open the document");
    return;
  }
  velos::SetDryRun(true);
  VELCatalogs::TakeRendered();
  int code = 0;
  VELUnicodeString report;
  const HRESULT first = setup.Provider().SaveDocument(document, 1, code, &report);
  const std::vector<VELRenderedMessage> messages = VELCatalogs::TakeRendered();
  if (FAILED(first) || code != 0 || messages.empty() || messages.back().number != -104) {
    state.SkipWithError(("the save does not write: " + report.ToUtf8()).c_str());
  } else {
    for (auto _ : state) {
      // The save releases the lock that the opening took; the host's loop drains the messages.
      VELLockDocument(document);
      report = VELUnicodeString();
      benchmark::DoNotOptimize(setup.Provider().SaveDocument(document, 1, code, &report));
      VELCatalogs::TakeRendered();
    }
  }
  velos::SetDryRun(false);
  VELDocumentServices::CloseAll();
}
BENCHMARK(BM_SaveDocumentWithoutCopy);

}  // namespace
