// The Windows back-end's own ways of copying under failure: the source held against writers instead of
// checked after its read, and the moves that stand in for an exchange of names when a copy backs up. The
// failures that every back-end meets alike are in VELOSFaultTest.cpp.
#include <cerrno>
#include <functional>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

using velos::testing::AtNext;
using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Moment;
using velos::testing::Op;
using velostest::Access;
using velostest::kPastTime;
using velostest::kSecond;

// Nobody writes to the source while it is copied: it is held open against writers, so the copy is one whole
// version of it.
TEST_F(VELOSFaultTest, TheSourceIsHeldAgainstWritersWhileItIsCopied) {
  const std::string content = Pattern(3 * 1024 * 1024, 's');
  MakeFile("src/f", content, Access::Writable, kPastTime);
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
TEST_F(VELOSFaultTest, BackingUpLosesNothingWhenAMoveFails) {
  MakeFile("src/f", "new content", Access::Writable, kPastTime);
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
    MakeFile("dst/f", "old content", Access::Writable, kPastTime + 50 * kSecond);
    const velostest::Identity old = IdentityOf("dst/f");
    ClearFaults();
    c.arm();
    std::string keptAs;
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
    ClearFaults();
    EXPECT_EQ(status.code, EIO) << c.what << ": " << status.message;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    if (c.end == End::Unchanged) {
      EXPECT_TRUE(IdentityOf("dst/f") == old) << c.what;
      EXPECT_EQ(ReadFile("dst/f"), "old content") << c.what;
      EXPECT_FALSE(Exists("dst/f.bak")) << c.what;
      EXPECT_EQ(keptAs, "") << c.what;
    } else {
      EXPECT_EQ(keptAs, "f.bak") << c.what;
      EXPECT_TRUE(IdentityOf("dst/f.bak") == old) << c.what;
      EXPECT_EQ(ReadFile("dst/f.bak"), "old content") << c.what;
      EXPECT_NE(status.message.find("kept as " + Windows("dst/f.bak")), std::string::npos) << status.message;
      EXPECT_FALSE(Exists("dst/f")) << c.what;
    }
  }
}

}  // namespace
