// The merge's two readings of the shards' reports: what was checked the first time is what is written, and a
// report that holds something else the second time is refused.
#include <gtest/gtest.h>

#include "ReportMerge.h"

namespace {

using Json = nlohmann::ordered_json;

// Shard iIndex of 2 of a batch of 4 documents, positions iIndex and iIndex + 2, each written to its own
// target; iLastId names the last document.
std::string ShardText(int iIndex, const std::string& iLastId) {
  Json documents = Json::array();
  for (const int position : {iIndex, iIndex + 2})
    documents.push_back({{"id", position == iIndex + 2 ? iLastId : "C:\\a\\" + std::to_string(position)},
                         {"status", "written"},
                         {"conflict", false},
                         {"save", {{"target", "D:\\x\\" + std::to_string(position)}}}});
  const Json report = {
      {"exitCode", 0},
      {"dryRun", false},
      {"interrupted", false},
      {"jobs", {{"asked", 1}, {"used", 1}}},
      {"identity", {{"batch", "b"}, {"sources", "s"}}},
      {"shard", {{"index", iIndex}, {"count", 2}, {"of", 4}, {"positions", {iIndex, iIndex + 2}}}},
      {"summary", {{"candidates", 0}, {"refused", 0}, {"written", 2}, {"conflicts", 0}}},
      {"candidates", Json::array()},
      {"documents", documents},
      {"notifications", Json::array()},
      {"returnCode", nullptr}};
  return report.dump(2);
}

// The two shards; the second's last document is named iSecondReading when it is read again.
std::vector<plmbatch::ShardReportFile> Shards(const std::string& iSecondReading) {
  std::vector<plmbatch::ShardReportFile> files;
  for (int index = 0; index < 2; ++index) {
    auto readings = std::make_shared<int>(0);
    files.push_back({"r" + std::to_string(index) + ".json", [=](std::string&) {
                       const bool again = ++*readings > 1 && index == 1;
                       return plmbatch::TextSource(
                           ShardText(index, again ? iSecondReading : "C:\\a\\" + std::to_string(index + 2)));
                     }});
  }
  return files;
}

TEST(ReportMerge, WritesWhatItCheckedAndRefusesAReportChangedSince) {
  const struct {
    const char* what;
    std::string secondReading;
    bool merged;
  } cases[] = {{"the same", "C:\\a\\3", true}, {"another document", "C:\\a\\other", false}};
  for (const auto& c : cases) {
    const std::vector<plmbatch::ShardReportFile> files = Shards(c.secondReading);
    plmbatch::MergePlan plan;
    std::string error;
    ASSERT_TRUE(plmbatch::CheckShardReports(files, plan, error)) << error;
    std::string text;
    const bool merged = plmbatch::WriteMergedReport(
        plan, files,
        [&text](std::string_view iPiece) {
          text += iPiece;
          return true;
        },
        error);
    EXPECT_EQ(merged, c.merged) << c.what << ": " << error;
    if (!c.merged) {
      EXPECT_EQ(error, "r1.json changed while it was merged") << c.what;
      continue;
    }
    const Json report = Json::parse(text);
    std::vector<std::string> ids;
    for (const Json& document : report["documents"]) ids.push_back(document["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"C:\\a\\0", "C:\\a\\1", "C:\\a\\2", "C:\\a\\3"}));
    EXPECT_EQ(report["summary"]["written"], 4);
    EXPECT_EQ(text, report.dump(2) + "\n");
  }
}

}  // namespace
