// Links and names that try to make a batch write somewhere else than its receiving folder: a link planted
// at the target name (to a file outside, or dangling) is replaced and what it points to is untouched; a
// name the renaming rules make that is not one safe component (a separator, "..", NUL, 256 bytes) fails
// that document with a message saying why, and nothing is written anywhere; a link that the folder's owner
// set up on the way to the receiving folder is honoured.
#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BatchFile.h"
#include "InProcessBatch.h"
#include "ReliabilityTree.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;

class UnsafeTarget : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    WriteFile("vault/src/parts/A.model", "new A");
    WriteFile("vault/src/parts/B.model", "new B");
    WriteFile("outside/victim.model", "must stay");
    fs::create_directories(Native("out/released/parts"));
  }

  // A batch over the two parts into iOut, replacing with back-ups, with the renaming tags iRenaming.
  plmbatch::BatchFile Batch(const std::string& iRenaming, const std::string& iOut = "D:\\released\\parts") {
    const std::string text =
        "<Batch>\n"
        "  <Drive letter=\"C\" root=\"vault\"/>\n"
        "  <Drive letter=\"D\" root=\"out\"/>\n"
        "  <Input provider=\"File\"><Folder include=\"*.model\">C:\\src\\parts</Folder></Input>\n"
        "  <Output provider=\"File\">\n"
        "    <Tag name=\"Directory_mapping\"><Value>IN=C:\\src\\parts OUT=" +
        iOut +
        " RES=p</Value></Tag>\n"
        "    <Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"File_replace\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag>\n" +
        iRenaming + "  </Output>\n</Batch>\n";
    plmbatch::BatchFile batch;
    std::string error;
    EXPECT_TRUE(plmbatch::ParseBatchText(text, Native("batch.xml"), Native(), batch, error)) << error;
    return batch;
  }

  // The files below the test folder, but the sources and the victim.
  std::vector<std::string> Written() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Native())) {
      const std::string relative = fs::relative(entry.path(), Native()).string();
      if (!entry.is_directory() && relative.rfind("vault/", 0) != 0 && relative != "outside/victim.model")
        files.push_back(relative);
    }
    return files;
  }
};

TEST_F(UnsafeTarget, ALinkAtTheTargetNameIsReplacedNeverFollowed) {
  fs::create_symlink("../../../outside/victim.model", Native("out/released/parts/A.model"));
  fs::create_symlink("../../../outside/created-through-the-link", Native("out/released/parts/B.model"));

  const InProcessRun run = RunInProcess(Batch(""), {});
  ASSERT_TRUE(run.prepared) << run.error;
  EXPECT_EQ(run.result.summary.written, 2) << run.result.exitCode;
  for (const char* name : {"A.model", "B.model"}) {
    const std::string target = "out/released/parts/"s + name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Native(target)))) << name << " is still a link";
    EXPECT_EQ(ReadFile(target), "new "s + name[0]);
  }
  EXPECT_EQ(ReadFile("outside/victim.model"), "must stay");
  EXPECT_FALSE(Exists("outside/created-through-the-link"));
}

TEST_F(UnsafeTarget, ANameThatIsNotOneComponentFailsItsDocumentWithTheReason) {
  const struct {
    const char* label;
    std::string tag, value;
  } cases[] = {
      {"a slash and dot-dot", "Append_string", "/../../../outside/escape"},
      {"a backslash and dot-dot", "Append_string", "\\..\\..\\..\\outside\\escape"},
      {"a slash at the start", "Insert_string", "../"},
      {"a NUL", "Append_string", "a\0b"s},
      {"256 bytes", "Append_string", std::string(256 - std::string("A.model").size() + 1, 'n')},
  };
  for (const auto& c : cases) {
    plmbatch::BatchFile batch = Batch(
        "    <Tag name=\"Rename_scope\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"Append_string_status\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"Insert_Mode\"><Value>Insert</Value></Tag>\n"
        "    <Tag name=\"Insert_fromcolumn\"><Value>1</Value></Tag>\n");
    // Set here rather than in the batch text: XML cannot carry a NUL.
    batch.output.tags.push_back({c.tag, {c.value}, 0});
    const InProcessRun run = RunInProcess(batch, {});
    ASSERT_TRUE(run.prepared) << run.error;
    EXPECT_EQ(run.result.exitCode, 1) << c.label;
    EXPECT_EQ(run.result.summary.failed, 2) << c.label;
    for (const plmbatch::DocumentResult& doc : run.result.documents) {
      EXPECT_EQ(doc.save.status, PLMBatchSaveStatus::Failed) << c.label << " " << doc.id;
      EXPECT_NE(doc.save.reason.find("is not one file name"), std::string::npos)
          << c.label << " " << doc.id << ": " << FailureText(doc);
    }
    EXPECT_EQ(Written(), std::vector<std::string>{}) << c.label;
    EXPECT_EQ(ReadFile("outside/victim.model"), "must stay");
  }
}

// A file the batch wrote under the reserved prefix would look like a killed run's leftover and be removed
// by the next run: a document so named is refused instead.
TEST_F(UnsafeTarget, ANameWithTheReservedPrefixIsRefused) {
  const std::string reserved = velos::TempPrefix() + std::to_string(INT_MAX) + "-0a1b.model";
  WriteFile("vault/src/parts/" + reserved, "a user's file");
  const InProcessRun run = RunInProcess(Batch(""), {});
  ASSERT_TRUE(run.prepared) << run.error;
  EXPECT_EQ(run.result.summary.written, 2);
  EXPECT_EQ(run.result.summary.failed, 1);
  for (const plmbatch::DocumentResult& doc : run.result.documents) {
    if (doc.id.find(reserved) == std::string::npos) continue;
    EXPECT_NE(doc.save.reason.find("reserved"), std::string::npos) << FailureText(doc);
  }
  EXPECT_FALSE(Exists("out/released/parts/" + reserved));
  EXPECT_EQ(ReadFile("vault/src/parts/" + reserved), "a user's file");
}

TEST_F(UnsafeTarget, ALinkOnTheWayToTheReceivingFolderIsHonoured) {
  fs::create_directories(Native("out/elsewhere"));
  fs::create_directory_symlink("../elsewhere", Native("out/released/linked"));
  const InProcessRun run = RunInProcess(Batch("", "D:\\released\\linked"), {});
  ASSERT_TRUE(run.prepared) << run.error;
  EXPECT_EQ(run.result.summary.written, 2);
  EXPECT_EQ(ReadFile("out/elsewhere/A.model"), "new A");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Native("out/released/linked"))));
}

}  // namespace
}  // namespace reliability
