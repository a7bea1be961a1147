// CopyFile on the real file system, as every back-end does it: results, the target's content, read-only
// state and time, what it refuses and what it never touches. Each system's own cases are in
// VELOSCopyFilePosixTest.cpp (links, modes, FIFOs, sparse files, locked temporaries) and
// VELOSCopyFileWin32Test.cpp (attributes, letter case, files held by other programs).
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using velostest::Access;
using velostest::kPastTime;
using velostest::kSecond;

#if !defined(_WIN32)
constexpr time_t kPast = 1000000000;  // 2001-09-09, for the files given a mode
#endif

TEST_F(VELOSCopyTest, CreatesOrReplacesTheTargetWithContentReadOnlyStateAndTime) {
  const std::string big = Pattern(3 * 1024 * 1024 + 17, 'a');  // several buffers' worth
  MakeFile("src/big", big, Access::Writable, kPastTime);
  MakeFile("src/empty", "", Access::Writable, kPastTime);
  MakeFile("src/readonly", "frozen", Access::ReadOnly, kPastTime);

  const struct {
    std::string src, dst, content;
    bool readOnly;
  } cases[] = {
      {"big", "big", big, false},
      {"empty", "empty", "", false},
      {"readonly", "readonly", "frozen", true},
      {"readonly", "old", "frozen", true},  // replaces an existing file
  };
  for (const auto& c : cases) {
    for (bool durable : {false, true}) {
      MakeWritable("dst/" + c.dst);
      fs::remove(Path("dst/" + c.dst));
      if (c.dst == "old") {
        MakeFile("dst/old", "the old content, longer than the new", Access::Writable,
                 kPastTime + 50 * kSecond);
      }
      const velos::Status status = Copy(c.src, c.dst, {.durable = durable});
      ASSERT_TRUE(status.ok()) << c.src << ": " << status.message;
      EXPECT_EQ(ReadFile("dst/" + c.dst), c.content) << c.src;
      EXPECT_EQ(IsReadOnly("dst/" + c.dst), c.readOnly) << c.src;
      EXPECT_EQ(WriteTime("dst/" + c.dst), kPastTime) << c.src;
      EXPECT_EQ(Temporaries(), 0);
    }
  }
  EXPECT_EQ(ReadFile("src/big"), big);  // the source is unchanged
}

// The source itself, however it is spelt, is neither copied nor touched.
TEST_F(VELOSCopyTest, CopyOntoItselfChangesNothing) {
  MakeFile("src/f", "self", Access::Writable, kPastTime);
  fs::create_hard_link(Path("src/f"), Path("src/hard"));
  fs::create_directory(Path("src/sub"));
#if !defined(_WIN32)
  fs::create_symlink("../src/f", Path("dst/soft"));
  const struct stat before = Stat("src/f");
#endif
  const velostest::Identity identity = IdentityOf("src/f");

  const struct {
    std::string dstDir, dstName;
  } cases[] = {
    {Windows("src"), "f"},
    {Windows("src") + "\\.", "f"},
    {Windows("src") + "\\sub\\..", "f"},
    {Windows("src"), "hard"},
#if defined(_WIN32)
    {Windows("src"), "F"},  // another letter case
#else
    {Windows("src").substr(2), "f"},  // root-relative, "\tmp\...\src"
    {Windows("dst"), "soft"},         // a link to the source
#endif
  };
  for (const auto& c : cases) {
    const velos::Status status = velos::CopyFile(Windows("src"), "f", c.dstDir, c.dstName);
    EXPECT_TRUE(status.ok()) << c.dstDir << " " << c.dstName << ": " << status.message;
    EXPECT_EQ(ReadFile("src/f"), "self");
    EXPECT_TRUE(IdentityOf("src/f") == identity);
    EXPECT_EQ(WriteTime("src/f"), kPastTime);
#if !defined(_WIN32)
    EXPECT_EQ(Stat("src/f").st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the source was touched";
#endif
    EXPECT_EQ(Temporaries("src"), 0);
    EXPECT_EQ(Temporaries("dst"), 0);
  }
#if !defined(_WIN32)
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("dst/soft"))));
#endif
}

TEST_F(VELOSCopyTest, NoReplaceRefusesATakenName) {
  MakeFile("src/f", "backup", Access::Writable, kPastTime);
  WriteFile("dst/taken", "keep me");
#if !defined(_WIN32)
  fs::create_symlink("../nowhere", Path("dst/link"));
#endif

  const velos::Status created = Copy("f", "fresh", {.noReplace = true});
  ASSERT_TRUE(created.ok()) << created.message;
  EXPECT_EQ(ReadFile("dst/fresh"), "backup");
  EXPECT_EQ(WriteTime("dst/fresh"), kPastTime);

  const char* const taken[] = {
    "taken",
    "fresh",
#if defined(_WIN32)
    "TAKEN",  // the same name in another letter case
#else
    "link",                           // a dangling link
#endif
  };
  for (const char* name : taken) {
    const velos::Status status = Copy("f", name, {.noReplace = true});
    EXPECT_EQ(status.code, EEXIST) << name;
    EXPECT_NE(status.message.find(name), std::string::npos) << status.message;
  }
  EXPECT_EQ(ReadFile("dst/taken"), "keep me");
#if !defined(_WIN32)
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("dst/link"))));
  EXPECT_FALSE(Exists("nowhere"));
#endif
  // The name of the source itself is taken too: a back-up never "succeeds" onto the original.
  EXPECT_EQ(velos::CopyFile(Windows("src"), "f", Windows("src"), "f", {.noReplace = true}).code, EEXIST);
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(VELOSCopyTest, RefusesUnsafeNamesAndBadSources) {
  MakeFile("src/f", "x", Access::Writable, kPastTime);
  fs::create_directory(Path("src/dir"));
  fs::create_directory(Path("dst/occupied"));
  WriteFile("dst/occupied/inside", "kept");
  WriteFile("notadir", "a file");
#if defined(_WIN32)
  MakeFile("src/held", "in use", Access::Writable, kPastTime);
  MakeFile("dst/protected", "read-only target", Access::ReadOnly, kPastTime);
  const velostest::ExclusiveOpen held(Native("src/held"));
  ASSERT_TRUE(held.valid());
#else
  ASSERT_EQ(::mkfifo(Native("src/fifo").c_str(), 0644), 0);
#endif

  const struct {
    std::string srcDir, srcName, dstDir, dstName;
    int code;
  } cases[] = {
    {Windows("src"), "", Windows("dst"), "g", EINVAL},
    {Windows("src"), ".", Windows("dst"), "g", EINVAL},
    {Windows("src"), "..", Windows("dst"), "g", EINVAL},
    {Windows("src"), "f", Windows("dst"), "", EINVAL},
    {Windows("src"), "f", Windows("dst"), "..", EINVAL},
    {Windows("src"), "f", Windows("dst"), "..\\escape", EINVAL},
    {Windows("src"), "f", Windows("dst"), "../escape", EINVAL},
    {Windows("src"), "f", Windows("dst"), "a\0b"s, EINVAL},
    {Windows("src"), "f", Windows("dst"), "\xff\xfe", EINVAL},
    {Windows("src"), "f", Windows("dst"), std::string(256, 'n'), EINVAL},
    {"\\\\server\\share", "f", Windows("dst"), "g", EINVAL},
    {Windows("src"), "missing", Windows("dst"), "g", ENOENT},
    {Windows("src"), "dir", Windows("dst"), "g", EISDIR},
    {Windows("src"), "f", Windows("nodir"), "g", ENOENT},
    {Windows("src"), "f", Windows("notadir"), "g", ENOTDIR},
    {Windows("src"), "f", Windows("dst"), "occupied", EISDIR},  // a directory holds the name
#if defined(_WIN32)
    {Windows("src"), "held", Windows("dst"), "g", EACCES},       // another program holds it
    {Windows("src"), "f", Windows("dst"), "protected", EACCES},  // Windows replaces no read-only file
#else
    {Windows("src"), "f", "Q:\\unmapped", "g", EINVAL},
    {Windows("src"), "fifo", Windows("dst"), "g", EINVAL},   // refused, without waiting for a writer
    {"Z:\\proc\\self", "status", Windows("dst"), "g", EIO},  // its content outgrows its stated size
#endif
  };
  for (const auto& c : cases) {
    const velos::Status status = velos::CopyFile(c.srcDir, c.srcName, c.dstDir, c.dstName);
    EXPECT_EQ(status.code, c.code) << c.srcName << " -> " << c.dstName << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
  }
  EXPECT_FALSE(Exists("escape"));
  EXPECT_FALSE(Exists("dst/g"));
  EXPECT_EQ(ReadFile("dst/occupied/inside"), "kept");
#if defined(_WIN32)
  EXPECT_EQ(ReadFile("dst/protected"), "read-only target");
#endif
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(VELOSCopyTest, DryRunChangesNothing) {
  MakeFile("src/f", "new", Access::Writable, kPastTime);
  WriteFile("dst/old", "old");
  velos::SetDryRun(true);
  const velos::Status fresh = Copy("f", "fresh");
  const velos::Status replace = Copy("f", "old");
  const velos::Status missing = Copy("missing", "g");
  const velos::Status unsafe = Copy("f", "..");
  velos::SetDryRun(false);
  EXPECT_TRUE(fresh.ok()) << fresh.message;
  EXPECT_TRUE(replace.ok()) << replace.message;
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(unsafe.code, EINVAL);
  EXPECT_FALSE(Exists("dst/fresh"));
  EXPECT_EQ(ReadFile("dst/old"), "old");
  EXPECT_EQ(Temporaries(), 0);
}

// The entry that a copy replaces keeps a back-up name: the entry itself (identity, content, time, and on
// POSIX its mode), under the first free numbered name when the plain one is taken; with nothing at the name
// the copy takes it as new and keeps nothing.
TEST_F(VELOSCopyTest, BackingUpMovesTheReplacedEntryToItsBackUpName) {
  MakeFile("src/f", "new content", Access::Writable, kPastTime);
  const velostest::FileTime oldTime = kPastTime + 50 * kSecond;
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* keptAs;  // "" when nothing is kept
  } cases[] = {
    {"a file", [&] { MakeFile("dst/f", "old content", Access::Writable, oldTime); }, "f.bak"},
    {"the plain back-up name is taken",
     [&] {
       MakeFile("dst/f", "old content", Access::Writable, oldTime);
       MakeFile("dst/f.bak", "earlier", Access::Writable, kPastTime);
       MakeFile("dst/f.bak.1", "earlier 1", Access::ReadOnly, kPastTime);
     },
     "f.bak.2"},
    {"nothing", [] {}, ""},
#if !defined(_WIN32)
    {"a file with a second name",
     [&] {
       MakeFile("dst/f", "old content", 0640, kPast + 5);
       ASSERT_EQ(::link(Native("dst/f").c_str(), Native("dst/g").c_str()), 0);
     },
     "f.bak"},
    {"a link", [this] { ASSERT_EQ(::symlink("elsewhere", Native("dst/f").c_str()), 0); }, "f.bak"},
#endif
  };
  for (const auto& c : cases) {
    MakeWritable("dst/f.bak.1");
    EmptyTarget();
    c.arrange();
    const fs::file_type oldType = fs::symlink_status(Path("dst/f")).type();
    const bool hadOld = oldType != fs::file_type::not_found;
    const velostest::Identity old = hadOld ? IdentityOf("dst/f") : velostest::Identity{};
    const velostest::FileTime oldWritten = hadOld ? WriteTime("dst/f") : 0;
#if !defined(_WIN32)
    const mode_t oldMode = hadOld ? Stat("dst/f").st_mode : 0;
#endif
    std::string keptAs = "stale";
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", "f.bak", keptAs);
    ASSERT_TRUE(status.ok()) << c.what << ": " << status.message;
    EXPECT_EQ(keptAs, c.keptAs) << c.what;
    EXPECT_EQ(ReadFile("dst/f"), "new content") << c.what;
    EXPECT_EQ(WriteTime("dst/f"), kPastTime) << c.what;
    EXPECT_EQ(Temporaries(), 0) << c.what;
    if (!hadOld) continue;
    EXPECT_TRUE(IdentityOf("dst/" + keptAs) == old) << c.what;
    EXPECT_EQ(WriteTime("dst/" + keptAs), oldWritten) << c.what;
#if !defined(_WIN32)
    EXPECT_EQ(Stat("dst/" + keptAs).st_mode, oldMode) << c.what;
#endif
    if (oldType == fs::file_type::regular) {
      EXPECT_EQ(ReadFile("dst/" + keptAs), "old content") << c.what;
    }
    if (std::string(c.keptAs) == "f.bak.2") {
      EXPECT_EQ(ReadFile("dst/f.bak"), "earlier") << c.what;
      EXPECT_EQ(ReadFile("dst/f.bak.1"), "earlier 1") << c.what;
    }
  }
  MakeWritable("dst/f.bak.1");
#if defined(_WIN32)
  // The target that is the source itself (another letter case of its name) is neither copied nor kept.
  std::string keptAs;
  ASSERT_TRUE(velos::CopyFileBackingUp(Windows("src"), "f", Windows("src"), "F", "f.bak", keptAs).ok());
  EXPECT_EQ(keptAs, "");
  EXPECT_FALSE(Exists("src/f.bak"));
  EXPECT_EQ(ReadFile("src/f"), "new content");
#endif
}

// Wherever the replaced entry cannot be kept, nothing changes: the target keeps its old entry, no back-up
// name appears and no temporary file is left.
TEST_F(VELOSCopyTest, BackingUpChangesNothingWhereItCannotKeepTheReplacedEntry) {
  MakeFile("src/f", "new content", Access::Writable, kPastTime);
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* backUp;
    int code;
  } cases[] = {
    {"the back-up name is no file name", [this] { MakeFile("dst/f", "old", Access::Writable, kPastTime); },
     "a/b", EINVAL},
    {"the back-up name is no file name (a backslash)",
     [this] { MakeFile("dst/f", "old", Access::Writable, kPastTime); }, "a\\b", EINVAL},
    {"a folder holds the name", [this] { fs::create_directory(Path("dst/f")); }, "f.bak", EISDIR},
#if defined(_WIN32)
    {"the target is read-only", [this] { MakeFile("dst/f", "old", Access::ReadOnly, kPastTime); }, "f.bak",
     EACCES},  // Windows replaces no read-only file
#endif
  };
  for (const auto& c : cases) {
    MakeWritable("dst/f");
    EmptyTarget();
    c.arrange();
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(Path("dst")))
      before.push_back(entry.path().filename().string());
    std::string keptAs;
    const velos::Status status =
        velos::CopyFileBackingUp(Windows("src"), "f", Windows("dst"), "f", c.backUp, keptAs);
    EXPECT_EQ(status.code, c.code) << c.what << ": " << status.message;
    EXPECT_EQ(keptAs, "") << c.what;
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(Path("dst")))
      after.push_back(entry.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << c.what;
    EXPECT_FALSE(Exists("dst/f.bak")) << c.what;
    if (fs::is_regular_file(Path("dst/f"))) {
      EXPECT_EQ(ReadFile("dst/f"), "old") << c.what;
    }
    EXPECT_EQ(Temporaries(), 0) << c.what;
  }
  MakeWritable("dst/f");
}

}  // namespace
