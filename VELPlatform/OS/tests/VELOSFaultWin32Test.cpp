// Failures the real system will not give on demand, injected through the test seam: each must leave the
// target as it was, no temporary file behind and the source unchanged.
#include <cerrno>
#include <functional>
#include <string>

#include "VELOSWin32TestSupport.h"

namespace {

using velos::testing::AtNext;
using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Moment;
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
    AtNext(Moment::BeforePlacement, {});
    AtNext(Moment::AfterSourceRead, {});
    velostest::CopyTest::TearDown();
  }

  void EmptyTarget() {
    std::filesystem::remove_all(velostest::Wide(Native("dst")));
    std::filesystem::create_directory(velostest::Wide(Native("dst")));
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

// A file that takes the name between the caller's check and the placement is never lost: a no-replace
// copy leaves it as it is (EEXIST); a copy that backs up keeps it as the back-up of what it replaced.
TEST_F(VELOSFaultWin32Test, AFileThatTakesTheNameBeforeThePlacementIsNeverLost) {
  MakeFile("src/f", "new content", false, kPast);
  EmptyTarget();
  AtNext(Moment::BeforePlacement, [this] { WriteFile("dst/f", "newcomer"); });
  const velos::Status refused = Copy("f", "f", {.noReplace = true});
  EXPECT_EQ(refused.code, EEXIST) << refused.message;
  EXPECT_EQ(ReadFile("dst/f"), "newcomer");
  EXPECT_EQ(Temporaries(), 0);

  EmptyTarget();
  AtNext(Moment::BeforePlacement, [this] { WriteFile("dst/f", "newcomer"); });
  std::string keptAs;
  const velos::Status kept =
      velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
  ASSERT_TRUE(kept.ok()) << kept.message;
  EXPECT_EQ(keptAs, "f.bak");
  EXPECT_EQ(ReadFile("dst/f"), "new content");
  EXPECT_EQ(ReadFile("dst/f.bak"), "newcomer");
  EXPECT_EQ(Temporaries(), 0);
}

// Nobody writes to the source while it is copied: it is held open against writers, so the copy is one whole
// version of it.
TEST_F(VELOSFaultWin32Test, TheSourceIsHeldAgainstWritersWhileItIsCopied) {
  const std::string content = Pattern(3 * 1024 * 1024, 's');
  MakeFile("src/f", content, false, kPast);
  bool refused = false;
  AtNext(Moment::AfterSourceRead, [&] {
    const HANDLE writer = ::CreateFileW(velostest::Wide(Native("src/f")).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    refused = writer == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION;
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
  });
  const velos::Status status = Copy("f", "copy");
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_TRUE(refused);
  EXPECT_TRUE(ReadFile("dst/copy") == content);
}

// Each move of a copy that backs up failing (and every one after it): the target keeps its old file and
// no back-up name appears, or the old file stays under its back-up name and the message says so. The old
// file is never lost, and no temporary file is left.
TEST_F(VELOSFaultWin32Test, BackingUpLosesNothingWhenAMoveFails) {
  MakeFile("src/f", "new content", false, kPast);
  enum class End { Unchanged, KeptAsTheMessageSays };
  const struct {
    const char* what;
    std::function<void()> arm;
    End end;
  } cases[] = {
      {"the move to the back-up name", [] { FailNth(Op::Rename, 1, EIO); }, End::Unchanged},
      {"the move of the copy", [] { FailNth(Op::Rename, 2, EIO); }, End::Unchanged},
      {"the move of the copy and the move back", [] { FailNth(Op::Rename, 2, EIO, true); },
       End::KeptAsTheMessageSays},
  };
  for (const auto& c : cases) {
    EmptyTarget();
    MakeFile("dst/f", "old content", false, kPast + 50);
    const velostest::FileFacts old = Facts(Native("dst/f"));
    ClearFaults();
    c.arm();
    std::string keptAs;
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
    ClearFaults();
    EXPECT_EQ(status.code, EIO) << c.what << ": " << status.message;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    if (c.end == End::Unchanged) {
      EXPECT_EQ(Facts(Native("dst/f")).index, old.index) << c.what;
      EXPECT_EQ(ReadFile("dst/f"), "old content") << c.what;
      EXPECT_FALSE(Exists("dst/f.bak")) << c.what;
      EXPECT_EQ(keptAs, "") << c.what;
    } else {
      EXPECT_EQ(keptAs, "f.bak") << c.what;
      EXPECT_EQ(Facts(Native("dst/f.bak")).index, old.index) << c.what;
      EXPECT_EQ(ReadFile("dst/f.bak"), "old content") << c.what;
      EXPECT_NE(status.message.find("kept as " + Windows("dst/f.bak")), std::string::npos) << status.message;
      EXPECT_FALSE(Exists("dst/f")) << c.what;
    }
  }
}

}  // namespace
