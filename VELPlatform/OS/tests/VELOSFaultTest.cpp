// Failures the real system will not give on demand, injected through the test seam, as every back-end meets
// them: each must leave the target as it was, no temporary file behind and the source unchanged; a name
// taken just before the placement is never lost. The steps only one back-end takes are in
// VELOSFaultLinuxTest.cpp and VELOSFaultWin32Test.cpp.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using velos::testing::AtNext;
using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Moment;
using velos::testing::Op;
using velostest::Access;
using velostest::kPastTime;
using velostest::kSecond;

// The temporary file a case needs: the copy of a new name may be unnamed on Linux; on Windows it never is.
enum class Temporary { Either, Named, Unnamed };
// The back-ends that take the step a case fails.
enum class Where { Both, Linux, Windows };

#if defined(_WIN32)
constexpr Where kHere = Where::Windows;
#else
constexpr Where kHere = Where::Linux;
#endif

TEST_F(VELOSFaultTest, FailedStepLeavesTheTargetAsItWas) {
  const std::string content = Pattern(3 * 1024 * 1024, 'n');  // three buffers for the loop
  // Read-only, so that a copy that took the name half done would show.
  MakeFile("src/f", content, Access::ReadOnly, kPastTime);
  const struct {
    const char* what;
    std::function<void()> arm;
    velos::CopyOptions options;
    int code;
    bool namesSource = false;            // the message names the source rather than the target
    Temporary only = Temporary::Either;  // a step that only one kind of temporary file takes
    Where where = Where::Both;
  } cases[] = {
      {"open of the temporary file", [] { FailNth(Op::Open, 2, ENOSPC); }, {}, ENOSPC},  // after the source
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
      {"times of the copy", [] { FailNth(Op::SetTimes, 1, EPERM); }, {}, EPERM},
      {"sync", [] { FailNth(Op::Sync, 1, EIO); }, {.durable = true}, EIO},
      {"rename", [] { FailNth(Op::Rename, 1, EIO); }, {}, EIO},
      {"exclusive rename",
       [] { FailNth(Op::Rename, 1, EIO); },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Named},
      // Linux: the in-kernel copy, the links of named and unnamed files, the mode, the close, the lock.
      {"in-kernel copy",
       [] { FailNth(Op::CopyRange, 1, EIO, true); },
       {},
       EIO,
       false,
       Temporary::Either,
       Where::Linux},
      {"link after exclusive rename unsupported",
       [] {
         FailNth(Op::Rename, 1, EINVAL);
         FailNth(Op::Link, 1, EIO);
       },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Named,
       Where::Linux},
      {"link of the unnamed file",
       [] { FailNth(Op::Link, 1, EIO); },
       {.noReplace = true},
       EIO,
       false,
       Temporary::Unnamed,
       Where::Linux},
      {"permissions of the copy",
       [] { FailNth(Op::SetMode, 1, EPERM); },
       {},
       EPERM,
       false,
       Temporary::Either,
       Where::Linux},
      {"close of the copy",
       [] { FailNth(Op::Close, 1, EIO); },
       {},
       EIO,
       false,
       Temporary::Either,
       Where::Linux},
      {"lock held past the close",
       [] { FailNth(Op::Lock, 1, EMFILE, true); },
       {},
       EMFILE,
       false,
       Temporary::Either,
       Where::Linux},
      // Windows: the check of the copy's size through its handle (the source's open and look come first).
      {"check of the copy",
       [] { FailNth(Op::Stat, 4, EIO); },
       {},
       EIO,
       false,
       Temporary::Either,
       Where::Windows},
  };
  // Each case with an unnamed temporary file (where the system has them) and with a named one.
  for (const bool named : {false, true}) {
    if (!named && !velostest::kUnnamedTemporaries) continue;
    for (const auto& c : cases) {
      if (c.where != Where::Both && c.where != kHere) continue;
      if (c.only != Temporary::Either && (c.only == Temporary::Named) != named) continue;
      // The noReplace cases need a free name; the others replace an existing target.
      const std::string target = c.options.noReplace ? "fresh" : "old";
      const std::string what = std::string(c.what) + (named ? " (named temporary file)" : "");
      MakeWritable("dst/old");
      MakeFile("dst/old", "old content", Access::Writable, kPastTime + 50 * kSecond);
      ClearFaults();
      if (named) ForceNamedTemporary();
      c.arm();
      const velos::Status status = Copy("f", target, c.options);
      ClearFaults();
      EXPECT_EQ(status.code, c.code) << what << ": " << status.message;
      const std::string shown = c.namesSource ? "src\\f" : target;
      EXPECT_NE(status.message.find(shown), std::string::npos) << what << ": " << status.message;
      EXPECT_TRUE(ReadFile("dst/old") == "old content") << what;
      EXPECT_EQ(WriteTime("dst/old"), kPastTime + 50 * kSecond) << what;
      EXPECT_FALSE(IsReadOnly("dst/old")) << what;
#if !defined(_WIN32)
      EXPECT_EQ(Stat("dst/old").st_mode & 0777, 0644u) << what;
#endif
      EXPECT_FALSE(Exists("dst/fresh")) << what;
      EXPECT_EQ(Temporaries(), 0) << what;
      EXPECT_TRUE(ReadFile("src/f") == content) << what;
    }
  }
}

// A file (or, where the system makes them, a link) that takes the name between the caller's check and the
// placement is never lost: a no-replace copy leaves it as it is (EEXIST); a copy that backs up keeps it as
// the back-up of what it replaced. With either kind of temporary file.
TEST_F(VELOSFaultTest, AnEntryThatTakesTheNameBeforeThePlacementIsNeverLost) {
  MakeFile("src/f", "new content", Access::Writable, kPastTime);
  const struct {
    const char* what;
    std::function<void()> arrive;
    Where where;
  } newcomers[] = {
      {"a file", [this] { WriteFile("dst/f", "newcomer"); }, Where::Both},
      {"a dangling link", [this] { fs::create_symlink("nowhere", Path("dst/f")); }, Where::Linux},
  };
  for (const bool named : {false, true}) {
    if (!named && !velostest::kUnnamedTemporaries) continue;
    for (const auto& c : newcomers) {
      if (c.where != Where::Both && c.where != kHere) continue;
      const std::string what = std::string(c.what) + (named ? " (named temporary file)" : "");
      EmptyTarget();
      ClearFaults();
      if (named) ForceNamedTemporary();
      AtNext(Moment::BeforePlacement, c.arrive);
      const velos::Status refused = Copy("f", "f", {.noReplace = true});
      EXPECT_EQ(refused.code, EEXIST) << what << ": " << refused.message;
      const fs::file_type newcomer = fs::symlink_status(Path("dst/f")).type();
      if (newcomer == fs::file_type::regular) {
        EXPECT_EQ(ReadFile("dst/f"), "newcomer") << what;
      }
      EXPECT_EQ(Temporaries(), 0) << what;

      EmptyTarget();
      AtNext(Moment::BeforePlacement, c.arrive);
      std::string keptAs;
      const velos::Status kept =
          velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
      ASSERT_TRUE(kept.ok()) << what << ": " << kept.message;
      EXPECT_EQ(keptAs, "f.bak") << what;
      EXPECT_EQ(ReadFile("dst/f"), "new content") << what;
      EXPECT_EQ(fs::symlink_status(Path("dst/f.bak")).type(), newcomer) << what;
      if (newcomer == fs::file_type::regular) {
        EXPECT_EQ(ReadFile("dst/f.bak"), "newcomer") << what;
      }
      EXPECT_EQ(Temporaries(), 0) << what;
    }
  }
}

// An entry that takes the target's name after the one found there got its back-up name, and before the copy
// takes the name (another run's copy): it is kept under a back-up name of its own, and that name is told
// beside the first, last, as the one that holds what the copy replaced. Where the file system has no hard
// links the copy cannot take the name: it fails, the newcomer stays at the name and the back-up name the
// found file took is told.
TEST_F(VELOSFaultTest, ANewcomerBetweenTheBackUpAndThePlacementIsKeptAndTold) {
  MakeFile("src/f", "new content", Access::Writable, kPastTime);
  const auto placedByAnotherRun = [this] {
    WriteFile("dst/incoming", "newcomer");
    fs::rename(Path("dst/incoming"), Path("dst/f"));
  };
  const struct {
    const char* what;
    std::function<void()> arrive, arm;
    Where where;
    bool copied;
    std::vector<std::string> newcomers;  // back-up names told after the first
    const char* atTheName;               // what dst/f holds afterwards
  } cases[] = {
      {"a file", placedByAnotherRun, [] {}, Where::Both, true, {"f.bak.1"}, "new content"},
      {"a dangling link",
       [this] {
         fs::create_symlink("nowhere", Path("dst/incoming"));
         fs::rename(Path("dst/incoming"), Path("dst/f"));
       },
       [] {},
       Where::Linux,
       true,
       {"f.bak.1"},
       "new content"},
      {"a file, no hard links here",
       placedByAnotherRun,
       [] { FailNth(Op::Link, 1, EPERM); },
       Where::Linux,
       false,
       {},
       "newcomer"},
  };
  for (const auto& c : cases) {
    if (c.where != Where::Both && c.where != kHere) continue;
    EmptyTarget();
    MakeFile("dst/f", "old content", Access::Writable, kPastTime);
    ClearFaults();
    c.arm();
    AtNext(Moment::AfterBackUpName, c.arrive);
    std::string keptAs;
    std::vector<std::string> newcomers;
    const velos::Status status = velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak",
                                                          keptAs, {.newcomersKept = &newcomers});
    ClearFaults();
    AtNext(Moment::AfterBackUpName, {});
    EXPECT_EQ(status.ok(), c.copied) << c.what << ": " << status.message;
    EXPECT_EQ(keptAs, "f.bak") << c.what;
    EXPECT_EQ(ReadFile("dst/f.bak"), "old content") << c.what;
    EXPECT_EQ(newcomers, c.newcomers) << c.what;
    EXPECT_EQ(ReadFile("dst/f"), c.atTheName) << c.what;
    if (!c.newcomers.empty()) {
      const fs::file_type kept = fs::symlink_status(Path("dst/" + c.newcomers[0])).type();
      EXPECT_TRUE(kept == fs::file_type::symlink || ReadFile("dst/" + c.newcomers[0]) == "newcomer")
          << c.what;
    }
    // Every name in the folder is one of those told, or the target's.
    std::size_t names = 0;
    for (const auto& entry : fs::directory_iterator(Path("dst"))) {
      (void)entry;
      ++names;
    }
    EXPECT_EQ(names, 2 + c.newcomers.size()) << c.what;
  }
}

}  // namespace
