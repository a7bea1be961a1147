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

}  // namespace
