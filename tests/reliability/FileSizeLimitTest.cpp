// A limit on the size of the files the program may write (ulimit -f): the real plmbatch under it, one source
// larger than the limit among smaller ones. That copy fails with "File too large" and leaves its target as it
// was; the others are saved, the report is written and the run ends with failures (1), by itself, alone or
// with workers.
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "ReliabilityTree.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

class FileSizeLimit : public VELTempDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(FileSizeLimit, ACopyLargerThanTheLimitFailsAloneAndTheRunGoesOn) {
  constexpr std::size_t kKiB = 1024;
  ReliabilityTree tree(Native(), {
                                     {"parts", "BIG.model", Pattern(2048 * kKiB, 1), Pattern(10 * kKiB, 2)},
                                     {"parts", "FITS.model", Pattern(20 * kKiB, 3), std::nullopt},
                                     {"drawings", "SMALL.model", Pattern(100 * kKiB, 4), std::nullopt},
                                     {"parts", "ZLAST.model", Pattern(30 * kKiB, 5), Pattern(40 * kKiB, 6)},
                                 });
  tree.Create({});
  const pid_t pid =
      StartProgramUnderFileSizeLimit({"run", tree.BatchPath(), "--report", Native("report.json"),
                                      "--no-progress", "--jobs", std::to_string(GetParam())},
                                     1024 * kKiB);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(WaitProgram(pid), 1) << "the run must end by itself, with failures";

  for (const std::string& problem : tree.Problems(Moment::AfterFailure)) ADD_FAILURE() << problem;
  const nlohmann::json report = nlohmann::json::parse(ReadFile("report.json"));
  EXPECT_EQ(report["summary"]["written"], 3);
  EXPECT_EQ(report["summary"]["failed"], 1);
  for (const TreeFile& file : tree.Files()) {
    const bool big = file.name == "BIG.model";
    EXPECT_EQ(ReadContent(tree.TargetPath(file)), big ? file.oldContent : file.newContent) << file.name;
    for (const auto& doc : report["documents"]) {
      if (doc["id"] != tree.SourceId(file)) continue;
      const char* status = big ? "failed" : file.oldContent ? "replaced" : "written";
      EXPECT_EQ(doc["status"], status) << file.name;
      if (big) {
        const std::string reason = doc["save"].value("copyFailure", "");
        EXPECT_NE(reason.find(std::strerror(EFBIG)), std::string::npos) << reason;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AloneAndWithWorkers, FileSizeLimit, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& iInfo) {
                           return "Jobs" + std::to_string(iInfo.param);
                         });

}  // namespace
}  // namespace reliability
