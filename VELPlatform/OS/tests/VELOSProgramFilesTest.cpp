// The program's own files through the OS layer, on every back-end: a file written whole or not at all (the
// report), a file appended to (the trace) and a small file read whole (a catalog), all named natively.
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;

// Writes, appends to and reads files by native path in a temporary folder, then compares the bytes
// found with those expected. Failures come either from the real folder, such as a missing one, or
// from FailNth, which makes a chosen kind of system call fail. An armed fault can outlive the test
// that set it, so the fixture clears faults before and after each test, even one that an ASSERT
// ends early. Temporaries shows whether a write left its working file behind.
class VELOSProgramFilesTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    VELTempDirTest::TearDown();
  }
  // Names in the folder `relative` that start with the reserved prefix.
  int Temporaries(const std::string& relative = "") {
    int count = 0;
    // Looks at this one folder only, not below it, so a test that writes into dir has to pass that
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(Native(relative))) {
      if (entry.path().filename().string().rfind(velos::TempPrefix(), 0) == 0) ++count;
    }
    return count;
  }
};

TEST_F(VELOSProgramFilesTest, AWholeFileIsNewOrReplacedWithExactlyItsBytes) {
  // The length 15 keeps the zero byte and the tail after it, which a plain literal would lose. The
  // CR LF pair would show a change of line ends, and the 3 MiB that follow make the content large.
  const std::string content = std::string("{\"a\": 1}\r\n\0tail", 15) + std::string(3 << 20, 'x');
  ASSERT_TRUE(velos::WriteWholeFile(Native("new.json"), content).ok());
  EXPECT_TRUE(ReadFile("new.json") == content);

  WriteFile("old.json", std::string(5 << 20, 'o'));  // longer than what replaces it
  ASSERT_TRUE(velos::WriteWholeFile(Native("old.json"), "short").ok());
  EXPECT_EQ(ReadFile("old.json"), "short");
  ASSERT_TRUE(velos::WriteWholeFile(Native("old.json"), "").ok());
  EXPECT_EQ(ReadFile("old.json"), "");
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(VELOSProgramFilesTest, AWholeFileThatCannotBeWrittenLeavesTheOldOneAndNoTemporary) {
  WriteFile("dir/report.json", "old report");
  std::filesystem::create_directory(Native("dir/folder.json"));
  const struct {
    const char* what;
    std::string path;
    Op op;  // failed first, or Op::Close for no fault
    int error;
  } cases[] = {
      {"a write fails", Native("dir/report.json"), Op::Write, ENOSPC},
      {"the temporary file cannot be made", Native("dir/report.json"), Op::Open, EACCES},
      {"the name cannot be given", Native("dir/report.json"), Op::Rename, EIO},
      {"a folder has the name", Native("dir/folder.json"), Op::Close, 0},
      {"the folder is missing", Native("missing/report.json"), Op::Close, 0},
  };
  for (const auto& c : cases) {
    ClearFaults();
    // Sticky, so a second try inside the call fails as well. The two rows with error 0 arm
    // nothing: Op::Close only fills the field, and the state of the folder makes the call fail, so
    // their code is left unchecked.
    if (c.error != 0) FailNth(c.op, 1, c.error, /*sticky=*/true);
    const velos::Status status = velos::WriteWholeFile(c.path, "new report");
    ClearFaults();
    EXPECT_FALSE(status.ok()) << c.what;
    if (c.error != 0) {
      EXPECT_EQ(status.code, c.error) << c.what << ": " << status.message;
    }
    EXPECT_NE(status.message.find(c.path), std::string::npos) << c.what << ": " << status.message;
    EXPECT_EQ(ReadFile("dir/report.json"), "old report") << c.what;
    EXPECT_TRUE(std::filesystem::is_directory(Native("dir/folder.json"))) << c.what;
    EXPECT_EQ(Temporaries("dir"), 0) << c.what;
  }
  EXPECT_FALSE(Exists("missing"));
}

TEST_F(VELOSProgramFilesTest, AnAppendedFileKeepsWhatItHeldAndGainsEachText) {
  WriteFile("trace.log", "before\n");
  {
    velos::AppendFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Append("nowhere").code, EBADF);
    ASSERT_TRUE(file.Open(Native("trace.log")).ok());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Append("one\n").ok());
    EXPECT_TRUE(file.Append(std::string(200000, 'l') + "\n").ok());
    // Another opener of the same file appends at its end too.
    velos::AppendFile other;
    ASSERT_TRUE(other.Open(Native("trace.log")).ok());
    EXPECT_TRUE(other.Append("other\n").ok());
    EXPECT_TRUE(file.Append("two\n").ok());
  }
  // Shows that an append goes to the end as it is at that moment. Had file kept its own position,
  // "two\n" would have landed on the first four bytes of "other\n" and left "two\nr\n".
  EXPECT_EQ(ReadFile("trace.log"), "before\none\n" + std::string(200000, 'l') + "\nother\ntwo\n");

  velos::AppendFile created;
  ASSERT_TRUE(created.Open(Native("new.log")).ok());
  EXPECT_TRUE(created.Append("first\n").ok());
  // Not sticky: the fault is spent on the next append, so "kept\n" is written further down without
  // a ClearFaults.
  FailNth(Op::Write, 1, ENOSPC);
  const velos::Status full = created.Append("lost\n");
  EXPECT_EQ(full.code, ENOSPC);
  EXPECT_NE(full.message.find(Native("new.log")), std::string::npos) << full.message;
  created.Close();
  EXPECT_FALSE(created.IsOpen());
  EXPECT_EQ(ReadFile("new.log"), "first\n");

  // A file that cannot be opened leaves the one open before as it was.
  ASSERT_TRUE(created.Open(Native("new.log")).ok());
  EXPECT_FALSE(created.Open(Native("missing/x.log")).ok());
  EXPECT_TRUE(created.Append("kept\n").ok());
  created.Close();
  EXPECT_EQ(ReadFile("new.log"), "first\nkept\n");
  EXPECT_FALSE(Exists("missing"));
}

TEST_F(VELOSProgramFilesTest, ASmallFileIsReadWholeByItsNativeName) {
  WriteFile("cat/en.cat", "1 = one\n");
  std::string content;
  ASSERT_TRUE(velos::ReadNativeFile(Native("cat/en.cat"), 100, content).ok());
  EXPECT_EQ(content, "1 = one\n");
  // The file holds 8 bytes, so a limit of 3 refuses it instead of handing back the first three.
  EXPECT_EQ(velos::ReadNativeFile(Native("cat/en.cat"), 3, content).code, EFBIG);
  EXPECT_EQ(velos::ReadNativeFile(Native("cat"), 100, content).code, EINVAL);
  EXPECT_EQ(velos::ReadNativeFile(Native("cat/none.cat"), 100, content).code, ENOENT);
  FailNth(Op::Read, 1, EIO);
  EXPECT_EQ(velos::ReadNativeFile(Native("cat/en.cat"), 100, content).code, EIO);
  // The first read put 8 bytes into content, so this shows that no earlier text is left after a
  // failure.
  EXPECT_TRUE(content.empty());
}

}  // namespace
