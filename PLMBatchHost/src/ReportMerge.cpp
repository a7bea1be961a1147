#include "ReportMerge.h"

#include <map>
#include <set>

#include "HostText.h"

namespace plmbatch {
namespace {

using Json = nlohmann::ordered_json;

// What every shard of a batch reports alike: the admission, the selection's notices and the run's mode.
const char* const kShared[] = {"dryRun", "candidates", "notifications", "returnCode"};

// How deep a run's report goes: the document's save's messages are the deepest, at 6.
constexpr int kDeepest = 16;

// The field of a report (by its path) that is not as a run writes it, or "" when every one is.
std::string BadField(const Json& iReport) {
  if (!iReport.is_object()) return "(the report)";
  const Json shard = iReport.value("shard", Json());
  if (!shard.is_object()) return "shard";
  for (const char* key : {"index", "count", "of"})
    if (!shard.value(key, Json()).is_number_unsigned()) return std::string("shard.") + key;
  const Json positions = shard.value("positions", Json());
  if (!positions.is_array()) return "shard.positions";
  const std::uint64_t of = shard["of"].get<std::uint64_t>();
  for (const Json& position : positions)
    if (!position.is_number_unsigned() || position.get<std::uint64_t>() >= of) return "shard.positions";
  const Json documents = iReport.value("documents", Json());
  if (!documents.is_array()) return "documents";
  if (positions.size() != documents.size()) return "shard.positions";
  for (const Json& document : documents) {
    if (!document.is_object() || !document.value("status", Json()).is_string()) return "documents.status";
    if (document.contains("conflict") && !document["conflict"].is_boolean()) return "documents.conflict";
    const Json save = document.value("save", Json());
    if (!save.is_null() && !save.is_object()) return "documents.save";
    for (const char* key : {"target", "targetReal"})
      if (save.is_object() && save.contains(key) && !save[key].is_null() && !save[key].is_string())
        return std::string("documents.save.") + key;
  }
  const Json summary = iReport.value("summary", Json());
  if (!summary.is_object()) return "summary";
  for (const auto& [key, value] : summary.items())
    if (!value.is_number_unsigned()) return "summary." + key;
  if (iReport.contains("interrupted") && !iReport["interrupted"].is_boolean()) return "interrupted";
  if (iReport.contains("exitCode") && !iReport["exitCode"].is_number_integer()) return "exitCode";
  if (iReport.contains("fatal") && !iReport["fatal"].is_string()) return "fatal";
  return "";
}

}  // namespace

Json ParseShardReport(const std::string& iText) {
  return Json::parse(
      iText, [](int iDepth, Json::parse_event_t, Json&) { return iDepth <= kDeepest; }, false);
}

bool MergeShardReports(const std::vector<Json>& iReports, Json& oMerged, std::string& oError) {
  if (iReports.empty()) {
    oError = HostText("Error.MergeNone");
    return false;
  }
  std::map<std::size_t, const Json*> byIndex;
  for (std::size_t i = 0; i < iReports.size(); ++i) {
    const Json& report = iReports[i];
    if (const std::string field = BadField(report); !field.empty()) {
      oError = HostText("Error.MergeBadField", {std::to_string(i + 1), field});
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
  for (const char* key : {"written", "notWritten", "failed", "unchanged", "fellBack", "unknown"})
    summary[key] = 0;
  for (const auto& [index, report] : byIndex) {
    const Json& positions = (*report)["shard"]["positions"];
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (!positions[i].is_number_unsigned() ||
          !documents.emplace(positions[i], (*report)["documents"][i]).second) {
        oError = HostText("Error.MergeTwice", {std::to_string(index)});
        return false;
      }
    }
    for (const char* key : {"written", "notWritten", "failed", "unchanged", "fellBack", "unknown"})
      summary[key] = summary[key].get<std::uint64_t>() + (*report)["summary"].value(key, std::uint64_t{0});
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
                        summary.value("fellBack", 0) > 0 || summary.value("unknown", 0) > 0;
  oMerged["exitCode"] = fatal ? 2 : interrupted ? stoppedCode : problems ? 1 : 0;
  return true;
}

}  // namespace plmbatch
