// CopyFile on the real file system, as every back-end does it: results, the target's content, read-only
// state and time, what it refuses and what it never touches. Each system's own cases are in
// VELOSCopyFilePosixTest.cpp (links, modes, FIFOs, sparse files, locked temporaries) and
// VELOSCopyFileWin32Test.cpp (attributes, letter case, files held by other programs).
#include <cerrno>
#include <filesystem>
#include <string>

#include "VELOSCopyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using velostest::Access;
using velostest::kPastTime;
using velostest::kSecond;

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

}  // namespace
