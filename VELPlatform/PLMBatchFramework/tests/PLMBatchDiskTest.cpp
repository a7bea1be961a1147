// Checks and copies on the real file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "PLMBatchInfraServices.h"
#include "PLMBatchTestPrinting.h"
#include "VELOS.h"
#include "VELTempDirTest.h"
#include "VELTestSystem.h"
#include "VELTrace.h"

namespace fs = std::filesystem;

namespace {

// Runs the checks and copies of PLMBatchInfraServices against real files in a temporary directory.
// The fixture lays out a writable and a read-only file and directory, and the tests hand their
// Windows names to the calls and read the results back from disk. Errors that a disk does not give
// on demand are injected with FailNth, which arms the nth operation of a kind. Faults and the
// trace are shared by the whole process, so the tear-down resets both.
class PLMBatchDisk : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    fs::create_directory(Native("dir"));
    fs::create_directory(Native("out"));
    WriteFile("file.model", "content");
    WriteFile("readonly.model", "kept");
    // The content has to be written before the write permission goes.
    fs::permissions(Native("readonly.model"), fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(Native("readonlydir"));
    // Read and search without write: the directory can still be entered, but its owner may not
    // create entries in it.
    fs::permissions(Native("readonlydir"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  void TearDown() override {
    // Cleared before the base tear-down, so that a fault which no call used up cannot strike there
    // or in the next test.
    velos::testing::ClearFaults();
    BatchTrace.SetActive(false);
    BatchTrace.SendToStandardError();
    VELTempDirTest::TearDown();
  }
};

// The result and the state answer different questions: a missing path or a directory is a
// successful call with state 0. Mode 0 asks only whether the file exists, while mode 2 also asks
// whether it can be written, so readonly.model gives 1 in mode 0 and -1 in mode 2.
TEST_F(PLMBatchDisk, CheckIfFile) {
  struct Case {
    std::string path;
    int mode;
    bool failed;
    int state;
  };
  const Case cases[] = {
      {Windows("missing.model"), 0, false, 0},
      {Windows("missing.model"), 2, false, 0},
      {Windows("missing/below.model"), 0, false, 0},
      {Windows("dir"), 0, false, 0},
      {Windows("dir"), 2, false, 0},
      {Windows("file.model"), 0, false, 1},
      {Windows("file.model"), 2, false, 1},
      {Windows("readonly.model"), 0, false, 1},
      {Windows("readonly.model"), 2, false, -1},   // read-only even for root
      {"\\\\server\\share\\a.model", 0, true, 0},  // cannot be translated
      {"Q:\\unmapped\\a.model", 2, kDriveMap, 0},  // on Windows a drive of the system's, there or not
      {"", 0, true, 0},
  };
  for (const Case& c : cases) {
    // No row expects 7, so a call that leaves the state unset is noticed, also when it fails.
    int state = 7;
    const HRESULT result = PLMBatchInfraServices::CheckIfFile(VELUnicodeString(c.path), state, c.mode, 0);
    EXPECT_EQ(FAILED(result), c.failed) << c.path << " mode " << c.mode;
    EXPECT_EQ(state, c.state) << c.path << " mode " << c.mode;
  }
}

TEST_F(PLMBatchDisk, CheckIfFileReportsInjectedFailures) {
  int state = 7;
  // An I/O error is not the same as a missing file: the call fails, sets the state to 0 and leaves
  // a reason.
  velos::testing::FailNth(velos::testing::Op::Stat, 1, EIO);
  EXPECT_TRUE(
      FAILED(PLMBatchInfraServices::CheckIfFile(VELUnicodeString(Windows("file.model")), state, 0, 0)));
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(PLMBatchInfraServices::GetLastFailureReason().IsEmpty());

  velos::testing::FailNth(velos::testing::Op::AccessWrite, 1, EACCES);  // the caller may not write it
  // The file's own permissions allow writing; the refusal alone turns the state from 1 to -1, and
  // the call still succeeds.
  EXPECT_EQ(PLMBatchInfraServices::CheckIfFile(VELUnicodeString(Windows("file.model")), state, 2, 0), S_OK);
  EXPECT_EQ(state, -1);
}

// The answer is 0 for a directory that can be written, 2 for one that cannot, and 1 for whatever
// is no directory, including a file, an empty path and a path that cannot be translated.
TEST_F(PLMBatchDisk, CheckIfDirectory) {
  struct Case {
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {Windows("dir"), 0},        {Windows("readonlydir"), kReadOnlyFolderGuards ? 2 : 0},
      {Windows("file.model"), 1}, {Windows("missing"), 1},
      {"\\\\server\\share", 1},   {"", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PLMBatchInfraServices::CheckIfDirectory(VELUnicodeString(c.path)), c.expected) << c.path;
  }
  // The same directory gave 0 in the loop above, so the 2 comes from the injected refusal.
  velos::testing::FailNth(velos::testing::Op::AccessWrite, 1, EACCES);
  EXPECT_EQ(PLMBatchInfraServices::CheckIfDirectory(VELUnicodeString(Windows("dir"))), 2);
}

TEST_F(PLMBatchDisk, CopyOneFileToDirCopiesAndReplaces) {
  const VELUnicodeString root(Windows()), out(Windows("out"));
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(root, "file.model", out, "copy.model"), S_OK);
  EXPECT_EQ(ReadFile("out/copy.model"), "content");

  // Longer than the new content on purpose: writing over it without truncation would leave
  // "contenttent".
  WriteFile("out/old.model", "old content");
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(root, "file.model", out, "old.model"), S_OK);
  EXPECT_EQ(ReadFile("out/old.model"), "content");
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(out, "old.model", out, "old.model"),
            S_OK);  // onto itself
  EXPECT_EQ(ReadFile("out/old.model"), "content");

  // The setting belongs to no context or call, so it is switched back right after the one copy
  // that needs it.
  PLMBatchInfraServices::SetDurableCopies(true);
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(root, "file.model", out, "durable.model"), S_OK);
  PLMBatchInfraServices::SetDurableCopies(false);
  EXPECT_EQ(ReadFile("out/durable.model"), "content");
}

TEST_F(PLMBatchDisk, CopyFailuresChangeNothingAndAreTraced) {
  WriteFile("out/target.model", "target");
  // The buffer is chosen before the trace is activated, so no line goes to another sink, and
  // choosing it also drops lines left from before.
  BatchTrace.SendToBuffer();
  BatchTrace.SetActive(true);
  const VELUnicodeString root(Windows()), out(Windows("out"));
  struct Case {
    const char* what;
    VELUnicodeString srcName, dstName;
    HRESULT result;
  };
  // Names must be plain file names: empty, dot names and names with a separator are invalid
  // arguments. A valid name whose file is missing is an ordinary failure, E_FAIL.
  const Case cases[] = {
      {"empty source name", "", "target.model", E_INVALIDARG},
      {"dot", ".", "target.model", E_INVALIDARG},
      {"dot dot target", "file.model", "..", E_INVALIDARG},
      {"backslash in target", "file.model", "..\\target.model", E_INVALIDARG},
      {"slash in source", "dir/x.model", "target.model", E_INVALIDARG},
      {"missing source", "missing.model", "target.model", E_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(root, c.srcName, out, c.dstName), c.result) << c.what;
    EXPECT_FALSE(PLMBatchInfraServices::GetLastFailureReason().IsEmpty()) << c.what;
    EXPECT_EQ(ReadFile("out/target.model"), "target") << c.what;
  }
  // The rename comes late enough that the source has passed its checks; when it fails, the target
  // must still hold its old bytes.
  velos::testing::FailNth(velos::testing::Op::Rename, 1, EIO);
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToDir(root, "file.model", out, "target.model"), E_FAIL);
  EXPECT_EQ(ReadFile("out/target.model"), "target");

  const std::vector<std::string> lines = BatchTrace.TakeBuffer();
  // One line per failed call: six from the table and one from the failed rename make seven.
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  for (const std::string& line : lines)
    EXPECT_EQ(line.rfind("WARNING PLMBatchInfraServices:CopyOneFileToDir-", 0), 0u) << line;
}

// Unlike CopyOneFileToDir, an existing target is an error with its own code, E_FILE_EXISTS, and
// its content stays.
TEST_F(PLMBatchDisk, CopyOneFileToNewNameNeverReplaces) {
  WriteFile("out/backup.model", "previous back-up");
  const VELUnicodeString root(Windows()), out(Windows("out"));
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToNewName(root, "file.model", out, "backup.model"),
            E_FILE_EXISTS);
  EXPECT_EQ(ReadFile("out/backup.model"), "previous back-up");
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToNewName(root, "file.model", out, "new.model"), S_OK);
  EXPECT_EQ(ReadFile("out/new.model"), "content");
  EXPECT_EQ(PLMBatchInfraServices::CopyOneFileToNewName(root, "file.model", out, "a\\b"), E_INVALIDARG);
}

}  // namespace
