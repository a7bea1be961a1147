// A real full disk: the receiving area is a 1 MiB tmpfs, the existing targets are one larger and one
// smaller than their new content, and neither new content fits beside them. Needs root (mount); skipped
// with a message otherwise.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "InProcessBatch.h"
#include "ReliabilityTree.h"
#include "RunReport.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

class FullDisk : public VELTempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    fs::create_directories(Native("out"));
    if (::mount("tmpfs", Native("out").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
      GTEST_SKIP() << "no tmpfs could be mounted (" << std::strerror(errno)
                   << "): the full-disk test needs root and a system that lets it mount";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(::umount2(Native("out").c_str(), MNT_DETACH), 0) << std::strerror(errno);
    }
    VELTempDirTest::TearDown();
  }

 private:
  bool mounted_ = false;
};

TEST_P(FullDisk, ACopyThatDoesNotFitFailsAndLeavesTheTargetAsItWas) {
  const bool backUps = GetParam();
  constexpr std::size_t kKiB = 1024;
  ReliabilityTree tree(Native(),
                       {
                           // The old content is larger than the new one, and takes most of the disk.
                           {"parts", "BIG.model", Pattern(500 * kKiB, 1), Pattern(600 * kKiB, 2)},
                           // A small file to be written in its place, whatever the others do.
                           {"parts", "FITS.model", Pattern(20 * kKiB, 3), std::nullopt},
                           // The old content is smaller than the new one.
                           {"parts", "SMALL.model", Pattern(700 * kKiB, 4), Pattern(100 * kKiB, 5)},
                       });
  tree.Create({.backUps = backUps});

  const InProcessRun run = RunInProcess(tree.BatchPath(), {});
  ASSERT_TRUE(run.prepared) << run.error;
  for (const std::string& problem : tree.Problems(Moment::AfterFailure)) ADD_FAILURE() << problem;

  const plmbatch::RunResult& result = run.result;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.summary.written, 1);
  EXPECT_EQ(result.summary.failed, 2);
  for (const TreeFile& file : tree.Files()) {
    const bool fits = file.name == "FITS.model";
    EXPECT_EQ(ReadContent(tree.TargetPath(file)), fits ? file.newContent : file.oldContent) << file.name;
    for (const plmbatch::DocumentResult& doc : result.documents) {
      if (doc.id != tree.SourceId(file)) continue;
      EXPECT_EQ(doc.save.status, fits ? PLMBatchSaveStatus::Written : PLMBatchSaveStatus::Failed) << doc.id;
      if (!fits) {
        EXPECT_NE(doc.save.reason.find(std::strerror(ENOSPC)), std::string::npos)
            << doc.id << ": the report says the disk is full: " << FailureText(doc);
        // The line says the provider's sentences one after the other, the system's reason after them.
        const std::string line = plmbatch::DocumentLine(doc, false).text;
        EXPECT_EQ(line.find(".;"), std::string::npos) << line;
        if (file.oldContent) {
          EXPECT_NE(line.find(file.name + ". The copy"), std::string::npos) << line;
        }
      }
    }
  }
  EXPECT_EQ(tree.Temporaries(), 0);
}

// The receiving area remounted read-only: a present target is kept (74), and its line and the report say
// that the file system is read-only, not only that the file cannot be written.
TEST_P(FullDisk, AReadOnlyFileSystemIsSaidToBeTheReason) {
  WriteFile("vault/OLD.model", "new");
  WriteFile("out/OLD.model", "old");
  WriteFile("batch.xml", std::string(R"(<Batch>
  <Drive letter="C" root="vault"/>
  <Drive letter="D" root="out"/>
  <Input provider="File"><Folder include="*.model">C:\</Folder></Input>
  <Output provider="File">
    <Tag name="Directory_mapping"><Value>IN=C:\ OUT=D:\ RES=all</Value></Tag>
    <Tag name="File_replace"><Value>Yes</Value></Tag>
    <Tag name="SaveBackUpData"><Value>)") +
                             (GetParam() ? "Yes" : "No") + "</Value></Tag>\n  </Output>\n</Batch>\n");
  ASSERT_EQ(::mount("tmpfs", Native("out").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);

  const InProcessRun run = RunInProcess(Native("batch.xml"), {});
  ASSERT_TRUE(run.prepared) << run.error;
  ASSERT_EQ(run.result.documents.size(), 1u);
  const plmbatch::DocumentResult& doc = run.result.documents[0];
  EXPECT_EQ(doc.save.status, PLMBatchSaveStatus::Failed);
  EXPECT_EQ(doc.save.code, 74);
  EXPECT_NE(doc.save.reason.find(std::strerror(EROFS)), std::string::npos) << FailureText(doc);
  const std::string line = plmbatch::DocumentLine(doc, false).text;
  EXPECT_NE(line.find(std::strerror(EROFS)), std::string::npos) << line;
  EXPECT_EQ(ReadFile("out/OLD.model"), "old");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBackUps, FullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& iInfo) {
                           return iInfo.param ? "BackUps" : "NoBackUps";
                         });

}  // namespace
}  // namespace reliability
