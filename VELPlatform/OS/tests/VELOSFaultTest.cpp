// Failures the real system will not give on demand, injected through the test seam: each must leave the
// target as it was and no temporary file behind; the fallbacks must still give a complete copy.
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;

class VELOSFaultTest : public VELOSCopyTest {
 protected:
  void SetUp() override {
    VELOSCopyTest::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    VELOSCopyTest::TearDown();
  }
};

// Skip both in-kernel means (reflink and copy_file_range) so that the read/write loop runs.
void ForceBufferLoop() {
  FailNth(Op::CopyRange, 1, EXDEV, /*sticky=*/true);
}

TEST_F(VELOSFaultTest, FailedStepLeavesTheTargetAsItWas) {
  const std::string content = Pattern(3 * 1024 * 1024, 'n');  // three buffers for the loop
  MakeFile("src/f", content, 0644, 1000000000);
  const struct {
    const char* what;
    std::function<void()> arm;
    velos::CopyOptions options;
    int code;
    bool namesSource = false;  // the message names the source rather than the target
  } cases[] = {
      {"open of the temporary file", [] { FailNth(Op::Open, 2, ENOSPC); }, {}, ENOSPC},  // after the source
      {"in-kernel copy", [] { FailNth(Op::CopyRange, 1, EIO, true); }, {}, EIO},
      {"read half way",
       [] {
         ForceBufferLoop();
         FailNth(Op::Read, 2, EIO);
       },
       {},
       EIO,
       true},
      {"write half way",
       [] {
         ForceBufferLoop();
         FailNth(Op::Write, 2, ENOSPC);
       },
       {},
       ENOSPC},
      {"sync", [] { FailNth(Op::Sync, 1, EIO); }, {.durable = true}, EIO},
      {"rename", [] { FailNth(Op::Rename, 1, EIO); }, {}, EIO},
      {"exclusive rename", [] { FailNth(Op::Rename, 1, EIO); }, {.noReplace = true}, EIO},
      {"link after exclusive rename unsupported",
       [] {
         FailNth(Op::Rename, 1, EINVAL);
         FailNth(Op::Link, 1, EIO);
       },
       {.noReplace = true},
       EIO},
  };
  for (const auto& c : cases) {
    // The noReplace cases need a free name; the others replace an existing target.
    const std::string target = c.options.noReplace ? "fresh" : "old";
    MakeFile("dst/old", "old content", 0600, 1200000000);
    ClearFaults();
    c.arm();
    const velos::Status status = Copy("f", target, c.options);
    ClearFaults();
    EXPECT_EQ(status.code, c.code) << c.what << ": " << status.message;
    const std::string named = c.namesSource ? "src\\f" : target;
    EXPECT_NE(status.message.find(named), std::string::npos) << c.what << ": " << status.message;
    EXPECT_EQ(ReadFile("dst/old"), "old content") << c.what;
    EXPECT_EQ(Stat("dst/old").st_mtim.tv_sec, 1200000000) << c.what;
    EXPECT_EQ(Stat("dst/old").st_mode & 0777, 0600u) << c.what;
    EXPECT_FALSE(Exists("dst/fresh")) << c.what;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    EXPECT_EQ(ReadFile("src/f"), content) << c.what;
  }
}

TEST_F(VELOSFaultTest, UnsupportedInKernelCopyFallsBackToTheBufferLoop) {
  const std::string content = Pattern(2 * 1024 * 1024 + 5, 'f');
  MakeFile("src/f", content, 0640, 1000000000);
  for (int error : {EXDEV, EOPNOTSUPP, ENOSYS, EINVAL}) {
    ::unlink(Native("dst/g").c_str());
    ClearFaults();
    FailNth(Op::CopyRange, 1, error, true);
    const velos::Status status = Copy("f", "g");
    EXPECT_TRUE(status.ok()) << error << ": " << status.message;
    EXPECT_EQ(velos::testing::CallCount(Op::CopyRange), 2) << "reflink, then one copy_file_range";
    EXPECT_GE(velos::testing::CallCount(Op::Write), 3) << error;
    EXPECT_EQ(ReadFile("dst/g"), content) << error;
    EXPECT_EQ(Stat("dst/g").st_mode & 0777, 0640u);
    EXPECT_EQ(Temporaries(), 0);
  }
}

TEST_F(VELOSFaultTest, NoReplaceFallsBackToALinkWhereExclusiveRenameIsMissing) {
  MakeFile("src/f", "backup", 0644, 1000000000);
  FailNth(Op::Rename, 1, EINVAL);
  const velos::Status status = Copy("f", "fresh", {.noReplace = true});
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(velos::testing::CallCount(Op::Link), 1);
  EXPECT_EQ(ReadFile("dst/fresh"), "backup");
  EXPECT_EQ(Stat("dst/fresh").st_nlink, 1u) << "the temporary name must be gone";
  EXPECT_EQ(Temporaries(), 0);

  // The name taken between the early check and the link: the link refuses it.
  ClearFaults();
  FailNth(Op::Rename, 1, EINVAL);
  FailNth(Op::Link, 1, EEXIST);
  const velos::Status raced = Copy("f", "late", {.noReplace = true});
  EXPECT_EQ(raced.code, EEXIST) << raced.message;
  EXPECT_FALSE(Exists("dst/late"));
  EXPECT_EQ(Temporaries(), 0);
}

}  // namespace
