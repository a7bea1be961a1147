// Failures the real system will not give on demand, injected through the test seam: each must leave the
// target as it was, no temporary file behind and the source unchanged.
#include <cerrno>
#include <functional>
#include <string>

#include "VELOSWin32TestSupport.h"

namespace {

using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;
using velostest::Facts;
using velostest::kPast;

class VELOSFaultWin32Test : public velostest::CopyTest {
 protected:
  void SetUp() override {
    velostest::CopyTest::SetUp();
    ClearFaults();
  }
  void TearDown() override {
    ClearFaults();
    velostest::CopyTest::TearDown();
  }
};

TEST_F(VELOSFaultWin32Test, FailedStepLeavesTheTargetAsItWas) {
  const std::string content = Pattern(3 * 1024 * 1024, 'n');  // three buffers for the loop
  MakeFile("src/f", content, true, kPast);  // read-only, so that the copy is too when a step fails
  const struct {
    const char* what;
    std::function<void()> arm;
    velos::CopyOptions options;
    int code;
    bool namesSource = false;  // the message names the source rather than the target
  } cases[] = {
      {"open of the temporary file", [] { FailNth(Op::Open, 2, ENOSPC); }, {}, ENOSPC},
      {"read half way", [] { FailNth(Op::Read, 2, EIO); }, {}, EIO, true},
      {"write half way", [] { FailNth(Op::Write, 2, ENOSPC); }, {}, ENOSPC},
      {"check of the copy", [] { FailNth(Op::Stat, 4, EIO); }, {}, EIO},
      {"sync", [] { FailNth(Op::Sync, 1, EIO); }, {.durable = true}, EIO},
      {"rename", [] { FailNth(Op::Rename, 1, EIO); }, {}, EIO},
      {"exclusive rename", [] { FailNth(Op::Rename, 1, EIO); }, {.noReplace = true}, EIO},
  };
  for (const auto& c : cases) {
    // The noReplace cases need a free name; the others replace an existing target.
    const std::string target = c.options.noReplace ? "fresh" : "old";
    velostest::SetReadOnly(Native("dst/old"), false);
    MakeFile("dst/old", "old content", false, kPast + 50);
    ClearFaults();
    c.arm();
    const velos::Status status = Copy("f", target, c.options);
    ClearFaults();
    EXPECT_EQ(status.code, c.code) << c.what << ": " << status.message;
    const std::string named = c.namesSource ? "src\\f" : target;
    EXPECT_NE(status.message.find(named), std::string::npos) << c.what << ": " << status.message;
    EXPECT_EQ(ReadFile("dst/old"), "old content") << c.what;
    EXPECT_EQ(Facts(Native("dst/old")).writeTime, kPast + 50) << c.what;
    EXPECT_FALSE(IsReadOnly("dst/old")) << c.what;
    EXPECT_FALSE(Exists("dst/fresh")) << c.what;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    EXPECT_EQ(ReadFile("src/f"), content) << c.what;
  }
}

}  // namespace
