#include "ReportMerge.h"

#include <map>
#include <set>

#include "HostText.h"

namespace plmbatch {
namespace {

using Json = nlohmann::ordered_json;

// What every shard of a batch reports alike: the admission, the selection's notices and the run's mode.
const char* const kShared[] = {"dryRun", "candidates", "notifications", "returnCode"};

bool IsShard(const Json& iReport) {
  if (!iReport.is_object() || !iReport.contains("shard") || !iReport["shard"].is_object()) return false;
  const Json& shard = iReport["shard"];
  return shard.value("index", Json()).is_number_unsigned() &&
         shard.value("count", Json()).is_number_unsigned() &&
         shard.value("of", Json()).is_number_unsigned() && shard.value("positions", Json()).is_array() &&
         iReport.value("documents", Json()).is_array() &&
         shard["positions"].size() == iReport["documents"].size() &&
         iReport.value("summary", Json()).is_object();
}

}  // namespace

bool MergeShardReports(const std::vector<Json>& iReports, Json& oMerged, std::string& oError) {
  if (iReports.empty()) {
    oError = HostText("Error.MergeNone");
    return false;
  }
  std::map<std::size_t, const Json*> byIndex;
  for (std::size_t i = 0; i < iReports.size(); ++i) {
    const Json& report = iReports[i];
    if (!IsShard(report)) {
      oError = HostText("Error.MergeNotAShard", {std::to_string(i + 1)});
      return false;
    }
    const std::size_t count = report["shard"]["count"], index = report["shard"]["index"];
    if (count != iReports.size() || index >= count || !byIndex.emplace(index, &report).second) {
      oError = HostText("Error.MergeNotTheShards", {std::to_string(iReports.size())});
      return false;
    }
    // The field that differs is the one named.
    if (report["shard"]["of"] != iReports[0]["shard"]["of"]) {
      oError = HostText("Error.MergeOtherBatch", {std::to_string(i + 1), "shard.of"});
      return false;
    }
    for (const char* key : kShared)
      if (report.value(key, Json()) != iReports[0].value(key, Json())) {
        oError = HostText("Error.MergeOtherBatch", {std::to_string(i + 1), key});
        return false;
      }
  }

  // The documents by their positions in the batch; a shard that stopped early leaves positions out.
  std::map<std::size_t, Json> documents;
  bool interrupted = false, fatal = false;
  int stoppedCode = 0;
  std::string fatalText;
  Json summary = iReports[0]["summary"];
  for (const char* key : {"written", "notWritten", "failed", "unchanged", "fellBack"}) summary[key] = 0;
  for (const auto& [index, report] : byIndex) {
    const Json& positions = (*report)["shard"]["positions"];
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (!positions[i].is_number_unsigned() ||
          !documents.emplace(positions[i], (*report)["documents"][i]).second) {
        oError = HostText("Error.MergeTwice", {std::to_string(index)});
        return false;
      }
    }
    for (const char* key : {"written", "notWritten", "failed", "unchanged", "fellBack"})
      summary[key] = summary[key].get<int>() + report->value("summary", Json()).value(key, 0);
    if (report->value("interrupted", false)) {
      interrupted = true;
      stoppedCode = report->value("exitCode", 130);
    }
    if (report->contains("fatal")) {
      fatal = true;
      fatalText +=
          (fatalText.empty() ? "" : "; ") +
          HostText("Error.ShardFatal", {std::to_string(index), report->value("fatal", std::string())});
    }
  }

  // A conflict is a target an earlier document of the batch wrote.
  std::set<std::string> written;
  int conflicts = 0;
  Json list = Json::array();
  for (auto& [position, document] : documents) {
    // The same file whatever names lead to its folder: the real forms, where the report has them.
    const Json save = document.value("save", Json());
    Json target = save.is_object() ? save.value("targetReal", Json()) : Json();
    if (!target.is_string() && save.is_object()) target = save.value("target", Json());
    if (target.is_string()) {
      const std::string status = document.value("status", std::string());
      document["conflict"] = written.count(target.get<std::string>()) > 0;
      if (status == "written" || status == "replaced") written.insert(target.get<std::string>());
    }
    conflicts += document.value("conflict", false) ? 1 : 0;
    list.push_back(std::move(document));
  }
  summary["conflicts"] = conflicts;

  oMerged = iReports[0];
  oMerged.erase("shard");
  oMerged["interrupted"] = interrupted;
  oMerged["jobs"] = {{"asked", iReports.size()}, {"used", iReports.size()}};
  oMerged["summary"] = summary;
  oMerged["documents"] = std::move(list);
  oMerged.erase("fatal");
  if (fatal) oMerged["fatal"] = fatalText;
  const bool problems = summary.value("refused", 0) > 0 || summary.value("failed", 0) > 0 || conflicts > 0 ||
                        summary.value("fellBack", 0) > 0;
  oMerged["exitCode"] = fatal ? 2 : interrupted ? stoppedCode : problems ? 1 : 0;
  return true;
}

}  // namespace plmbatch
