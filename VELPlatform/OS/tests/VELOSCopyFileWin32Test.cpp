// CopyFile on the Windows file system, where it differs from POSIX: the temporaries of ended processes and
// back-ups by moves instead of an exchange of names. The cases every back-end shares are in
// VELOSCopyFileTest.cpp.
#include <cerrno>
#include <climits>
#include <functional>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using velostest::Access;
using velostest::Facts;
using velostest::kPast;
using velostest::Wide;

TEST_F(VELOSCopyTest, RemovesOnlyTheTemporariesOfEndedProcesses) {
  const std::string prefix = velos::TempPrefix();
  // Process ids are multiples of 4 on Windows: no process has the id INT_MAX.
  const std::string ended = std::to_string(INT_MAX);
  const std::string alive = std::to_string(::GetCurrentProcessId());
  WriteFile("dst/" + prefix + ended + "-0a1b", "left by a killed copy");
  MakeFile("dst/" + prefix + ended + "-ffff", "read-only, as the copy of a read-only file is",
           Access::ReadOnly, kPast);
  WriteFile("dst/" + prefix + alive + "-0a1b", "a copy in progress");
  WriteFile("dst/" + prefix + "notapid", "not ours");
  WriteFile("dst/" + prefix + ended, "no separator after the pid");
  WriteFile("dst/plmbatch-tmp-" + ended + "-0a1b", "no leading dot");
  WriteFile("dst/data.model", "user data");
  fs::create_directory(Wide(Native("dst/" + prefix + ended + "-dir")));

  velos::SetDryRun(true);
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 2);
  velos::SetDryRun(false);
  EXPECT_TRUE(Exists("dst/" + prefix + ended + "-0a1b"));

  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 2);
  EXPECT_FALSE(Exists("dst/" + prefix + ended + "-0a1b"));
  EXPECT_FALSE(Exists("dst/" + prefix + ended + "-ffff"));
  for (const std::string& kept :
       {prefix + alive + "-0a1b", prefix + "notapid", prefix + ended, "plmbatch-tmp-" + ended + "-0a1b",
        "data.model"s, prefix + ended + "-dir"}) {
    EXPECT_TRUE(Exists("dst/" + kept)) << kept;
  }
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0);
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("missing")), 0);

  // A temporary file that a run holds open, as a copy holds the one it writes, is never removed, even under
  // a name that says its process has ended: the open handle forbids the deletion.
  WriteFile("dst/" + prefix + ended + "-held", "a copy in progress");
  {
    const velostest::ExclusiveOpen held(Native("dst/" + prefix + ended + "-held"));
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 0);
    EXPECT_TRUE(Exists("dst/" + prefix + ended + "-held"));
  }
  EXPECT_EQ(velos::RemoveStaleTemporaries(Windows("dst")), 1);
  EXPECT_FALSE(Exists("dst/" + prefix + ended + "-held"));
}

// The file that a copy replaces is moved to its back-up name: the old file itself (identity, content,
// attributes, time), the first free numbered name when the plain one is taken; with nothing at the name the
// copy takes it as new and keeps nothing.
TEST_F(VELOSCopyTest, BackingUpMovesTheReplacedFileToItsBackUpName) {
  MakeFile("src/f", "new content", Access::Writable, kPast);
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* keptAs;  // "" when nothing is kept
  } cases[] = {
      {"a file", [this] { MakeFile("dst/f", "old content", Access::Writable, kPast + 50); }, "f.bak"},
      {"the plain back-up name is taken",
       [this] {
         MakeFile("dst/f", "old content", Access::Writable, kPast + 50);
         MakeFile("dst/f.bak", "earlier", Access::Writable, kPast);
         MakeFile("dst/f.bak.1", "earlier 1", Access::ReadOnly, kPast);
       },
       "f.bak.2"},
      {"nothing", [] {}, ""},
  };
  for (const auto& c : cases) {
    velostest::SetReadOnly(Native("dst/f.bak.1"), false);
    fs::remove_all(Wide(Native("dst")));
    fs::create_directory(Wide(Native("dst")));
    c.arrange();
    const velostest::FileFacts old = Facts(Native("dst/f"));
    std::string keptAs = "stale";
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
    ASSERT_TRUE(status.ok()) << c.what << ": " << status.message;
    EXPECT_EQ(keptAs, c.keptAs) << c.what;
    EXPECT_EQ(ReadFile("dst/f"), "new content") << c.what;
    EXPECT_EQ(Facts(Native("dst/f")).writeTime, kPast) << c.what;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    if (!old.found) continue;
    const velostest::FileFacts kept = Facts(Native("dst/" + keptAs));
    EXPECT_EQ(kept.index, old.index) << c.what;
    EXPECT_EQ(kept.writeTime, kPast + 50) << c.what;
    EXPECT_EQ(ReadFile("dst/" + keptAs), "old content") << c.what;
    if (std::string(c.keptAs) == "f.bak.2") {
      EXPECT_EQ(ReadFile("dst/f.bak"), "earlier") << c.what;
      EXPECT_EQ(ReadFile("dst/f.bak.1"), "earlier 1") << c.what;
    }
  }
  // The target that is the source itself (another letter case of its name) is neither copied nor kept.
  std::string keptAs;
  ASSERT_TRUE(velos::CopyFileBackingUp(Windows("src"), "f", Windows("src"), "F", "f.bak", keptAs).ok());
  EXPECT_EQ(keptAs, "");
  EXPECT_FALSE(Exists("src/f.bak"));
  EXPECT_EQ(ReadFile("src/f"), "new content");
}

// Wherever the replaced file cannot be kept, nothing changes: no back-up name appears, the target keeps its
// file and no temporary file is left.
TEST_F(VELOSCopyTest, BackingUpChangesNothingWhereItCannotKeepTheReplacedFile) {
  MakeFile("src/f", "new content", Access::Writable, kPast);
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* backUp;
    int code;
  } cases[] = {
      {"the back-up name is no file name", [this] { MakeFile("dst/f", "old", Access::Writable, kPast); },
       "a\\b", EINVAL},
      {"a folder holds the name", [this] { fs::create_directory(Wide(Native("dst/f"))); }, "f.bak", EISDIR},
      {"the target is read-only", [this] { MakeFile("dst/f", "old", Access::ReadOnly, kPast); }, "f.bak",
       EACCES},
  };
  for (const auto& c : cases) {
    velostest::SetReadOnly(Native("dst/f"), false);
    fs::remove_all(Wide(Native("dst")));
    fs::create_directory(Wide(Native("dst")));
    c.arrange();
    std::string keptAs;
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", c.backUp, keptAs);
    EXPECT_EQ(status.code, c.code) << c.what << ": " << status.message;
    EXPECT_EQ(keptAs, "") << c.what;
    EXPECT_FALSE(Exists("dst/f.bak")) << c.what;
    if (!fs::is_directory(Wide(Native("dst/f")))) {
      EXPECT_EQ(ReadFile("dst/f"), "old") << c.what;
    }
    EXPECT_EQ(Temporaries(), 0) << c.what;
  }
  velostest::SetReadOnly(Native("dst/f"), false);
}

}  // namespace
