// What a batch does to its receiving folders besides copying: before the output side writes it removes the
// temporary files that killed runs left in each of them (the mapping's OUT folders, the "\ PLMBATCH \" and
// "\ DEFAULT \" directories), and only those; copies are synced only when the batch or the command line
// asks for it; a mapping that sends a document onto itself changes nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BatchFile.h"
#include "InProcessBatch.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

class ReceivingFolders : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    WriteFile("vault/src/parts/A.model", "new A");
    WriteFile("vault/src/drawings/B.model", "new B");
    for (const char* folder : {"out/parts", "out/drawings", "out/inbox", "out/default"})
      fs::create_directories(Native(folder));
  }

  plmbatch::BatchFile Batch(const std::string& iMapping, const std::string& iAttributes = "") {
    const std::string text =
        "<Batch" + iAttributes +
        ">\n"
        "  <Drive letter=\"C\" root=\"vault\"/>\n"
        "  <Drive letter=\"D\" root=\"out\"/>\n"
        "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\inbox</MappingDirectory>\n"
        "  <MappingDirectory key=\"\\ DEFAULT \\\">D:\\default</MappingDirectory>\n"
        "  <Input provider=\"File\"><Folder recursive=\"yes\" include=\"*.model\">C:\\src</Folder></Input>\n"
        "  <Output provider=\"File\">\n"
        "    <Tag name=\"Directory_mapping\">" +
        iMapping +
        "</Tag>\n"
        "    <Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"File_replace\"><Value>Yes</Value></Tag>\n"
        "    <Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag>\n"
        "  </Output>\n</Batch>\n";
    plmbatch::BatchFile batch;
    std::string error;
    EXPECT_TRUE(plmbatch::ParseBatchText(text, Native("batch.xml"), Native(), batch, error)) << error;
    return batch;
  }

  static std::string Mapped() {
    return "<Value>IN=C:\\src\\parts OUT=D:\\parts RES=p</Value>"
           "<Value>IN=C:\\src\\drawings OUT=D:\\drawings RES=d</Value>";
  }
};

TEST_F(ReceivingFolders, StaleTemporariesOfDeadRunsGoBeforeTheOutputSideWrites) {
  const std::string prefix = velos::TempPrefix();
  // No process has a pid beyond the kernel's limit, so INT_MAX stands for a run that was killed.
  const std::string dead = prefix + std::to_string(INT_MAX) + "-0a1b";
  const std::string alive = prefix + std::to_string(::getpid()) + "-0a1b";
  const char* folders[] = {"out/parts", "out/drawings", "out/inbox", "out/default"};
  std::vector<int> held;  // each copy in progress is locked by its run, as a copying run locks it
  for (const char* folder : folders) {
    WriteFile(std::string(folder) + "/" + dead, "left by a killed run");
    WriteFile(std::string(folder) + "/" + alive, "a copy in progress");
    WriteFile(std::string(folder) + "/notes.txt", "user data");
    held.push_back(::open(Native(std::string(folder) + "/" + alive).c_str(), O_WRONLY | O_CLOEXEC));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held.back(), F_OFD_SETLK, &lock), 0) << folder;
  }
  WriteFile("vault/src/parts/" + dead, "not a receiving folder");

  const InProcessRun run = RunInProcess(Batch(Mapped()), {});
  ASSERT_TRUE(run.prepared) << run.error;
  EXPECT_EQ(run.result.summary.written, 2);
  for (const char* folder : folders) {
    EXPECT_FALSE(Exists(std::string(folder) + "/" + dead)) << folder;
    EXPECT_TRUE(Exists(std::string(folder) + "/" + alive)) << folder;
    EXPECT_EQ(ReadFile(std::string(folder) + "/notes.txt"), "user data") << folder;
  }
  EXPECT_TRUE(Exists("vault/src/parts/" + dead));

  // A dry run removes nothing.
  WriteFile("out/parts/" + dead, "left again");
  plmbatch::HostOptions dryRun;
  dryRun.dryRun = true;
  ASSERT_TRUE(RunInProcess(Batch(Mapped()), dryRun).prepared);
  velos::SetDryRun(false);
  EXPECT_TRUE(Exists("out/parts/" + dead));
  for (const int fd : held) ::close(fd);
}

#if defined(VEL_TEST_SEAMS)
TEST_F(ReceivingFolders, CopiesAreSyncedOnlyWhenTheBatchOrTheCommandLineAsks) {
  using velos::testing::Op;
  const struct {
    const char* label;
    const char* attributes;
    bool option;
    bool synced;
  } cases[] = {
      {"by default", "", false, false},
      {"durable=\"no\"", " durable=\"no\"", false, false},
      {"durable=\"yes\"", " durable=\"yes\"", false, true},
      {"--durable", "", true, true},
  };
  for (const auto& c : cases) {
    plmbatch::HostOptions options;
    options.durable = c.option;
    const InProcessRun run =
        RunInProcess(Batch(Mapped(), c.attributes), options, [] { velos::testing::ClearFaults(); });
    ASSERT_TRUE(run.prepared) << run.error;
    EXPECT_EQ(run.result.summary.written, 2) << c.label;
    // Each copy (of these small files) fills its file with one in-kernel copy. A durable one syncs it before
    // it takes its name, and the run syncs the names at the end: the folders written to and those above.
    const int copies = velos::testing::CallCount(Op::CopyRange);
    EXPECT_GE(copies, 2) << c.label;
    const int syncs = velos::testing::CallCount(Op::Sync);
    if (c.synced) {
      EXPECT_GT(syncs, copies) << c.label;
    } else {
      EXPECT_EQ(syncs, 0) << c.label;
    }
  }
  velos::testing::ClearFaults();
}
#endif

TEST_F(ReceivingFolders, AMappingOntoTheSourceFolderChangesNothing) {
  fs::create_directory_symlink("../vault/src/parts", Native("out/same"));
  struct stat before {};
  ASSERT_EQ(::stat(Native("vault/src/parts/A.model").c_str(), &before), 0);
  for (const char* out : {"C:\\src\\parts", "C:\\src\\drawings\\..\\parts", "D:\\same"}) {
    const InProcessRun run =
        RunInProcess(Batch(std::string("<Value>IN=C:\\src\\parts OUT=") + out + " RES=p</Value>"), {});
    ASSERT_TRUE(run.prepared) << run.error;
    EXPECT_EQ(ReadFile("vault/src/parts/A.model"), "new A") << out;
    struct stat after {};
    ASSERT_EQ(::stat(Native("vault/src/parts/A.model").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << out << ": the source was replaced";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << out;
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << out << ": the source was touched";
  }
}

}  // namespace
}  // namespace reliability
