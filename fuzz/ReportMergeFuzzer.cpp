// report merge on any texts: the input cut at its first two newlines into three reports, each read as the
// merge reads a shard's report. The merge answers true, or false with a reason; it never throws, crashes or
// recurses without bound, and a merged report holds each document of the shards once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ReportMerge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  std::vector<nlohmann::ordered_json> reports;
  for (const std::string& text : fuzzcheck::Fields(iData, iSize, 3)) {
    nlohmann::ordered_json report = plmbatch::ParseShardReport(text);
    if (report.is_discarded()) return 0;  // no JSON: refused before the merge
    reports.push_back(std::move(report));
  }
  nlohmann::ordered_json merged;
  std::string error;
  try {
    if (plmbatch::MergeShardReports(reports, merged, error)) {
      std::size_t documents = 0;
      for (const nlohmann::ordered_json& report : reports) documents += report["documents"].size();
      fuzzcheck::Check(merged["documents"].is_array() && merged["documents"].size() == documents,
                       "a merged report holds each document of the shards once");
      fuzzcheck::Check(merged["exitCode"].is_number_integer(), "a merged report has an exit code");
    } else {
      fuzzcheck::Check(!error.empty(), "a refusal says why");
    }
  } catch (const std::exception& e) {
    fuzzcheck::Check(false, e.what());
  }
  return 0;
}
