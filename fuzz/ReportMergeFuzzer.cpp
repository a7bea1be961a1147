// report merge on any texts: the input cut at its first two newlines into three reports, each read as the
// merge reads a shard's report. The check answers true, or false with a reason; it never throws, crashes or
// recurses without bound; a merged report is JSON and holds each document of the shards once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ReportMerge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  std::vector<plmbatch::ShardReportFile> reports;
  for (const std::string& text : fuzzcheck::Fields(iData, iSize, 3))
    reports.push_back({"r", [text](std::string&) { return plmbatch::TextSource(text); }});
  try {
    plmbatch::MergePlan plan;
    std::string error;
    if (!plmbatch::CheckShardReports(reports, plan, error)) {
      fuzzcheck::Check(!error.empty(), "a refusal says why");
      return 0;
    }
    std::string text;
    fuzzcheck::Check(plmbatch::WriteMergedReport(
                         plan, reports,
                         [&text](std::string_view iPiece) {
                           text += iPiece;
                           return true;
                         },
                         error),
                     "reports checked are merged");
    const nlohmann::ordered_json merged = nlohmann::ordered_json::parse(text, nullptr, false);
    fuzzcheck::Check(!merged.is_discarded(), "a merged report is JSON");
    fuzzcheck::Check(merged["documents"].is_array() && merged["documents"].size() == plan.documents.size(),
                     "a merged report holds each document of the shards once");
    fuzzcheck::Check(merged["exitCode"].is_number_integer(), "a merged report has an exit code");
  } catch (const std::exception& e) {
    fuzzcheck::Check(false, e.what());
  }
  return 0;
}
