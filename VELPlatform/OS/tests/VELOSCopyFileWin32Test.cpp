// CopyFile on the real Windows file system: results, the target's content, attributes and time, and what it
// never touches.
#include <cerrno>
#include <climits>
#include <functional>
#include <string>

#include "VELOSWin32TestSupport.h"

namespace {

namespace fs = std::filesystem;
using std::string_literals::operator""s;
using velostest::Facts;
using velostest::kPast;
using velostest::Wide;
using VELOSCopyWin32Test = velostest::CopyTest;

TEST_F(VELOSCopyWin32Test, CreatesOrReplacesTheTargetWithContentAttributesAndTime) {
  const std::string big = Pattern(3 * 1024 * 1024 + 17, 'a');  // several buffers' worth
  MakeFile("src/big", big, false, kPast);
  MakeFile("src/empty", "", false, kPast);
  MakeFile("src/readonly", "frozen", true, kPast);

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
      velostest::SetReadOnly(Native("dst/" + c.dst), false);
      fs::remove(Wide(Native("dst/" + c.dst)));
      if (c.dst == "old") MakeFile("dst/old", "the old content, longer than the new", false, kPast + 50);
      const velos::Status status = Copy(c.src, c.dst, {.durable = durable});
      ASSERT_TRUE(status.ok()) << c.src << ": " << status.message;
      EXPECT_EQ(ReadFile("dst/" + c.dst), c.content) << c.src;
      EXPECT_EQ(IsReadOnly("dst/" + c.dst), c.readOnly) << c.src;
      EXPECT_EQ(Facts(Native("dst/" + c.dst)).writeTime, kPast) << c.src;
      EXPECT_EQ(Temporaries(), 0);
    }
  }
  EXPECT_EQ(ReadFile("src/big"), big);  // the source is unchanged
}

TEST_F(VELOSCopyWin32Test, CopyOntoItselfChangesNothing) {
  MakeFile("src/f", "self", false, kPast);
  fs::create_hard_link(Wide(Native("src/f")), Wide(Native("src/hard")));
  fs::create_directory(Wide(Native("src/sub")));
  const velostest::FileFacts before = Facts(Native("src/f"));

  const struct {
    std::string dstDir, dstName;
  } cases[] = {
      {Windows("src"), "f"},         {Windows("src"), "F"},  // another letter case
      {Windows("src") + "\\.", "f"}, {Windows("src") + "\\sub\\..", "f"},
      {Windows("src"), "hard"},
  };
  for (const auto& c : cases) {
    const velos::Status status = velos::CopyFile(Windows("src"), "f", c.dstDir, c.dstName);
    EXPECT_TRUE(status.ok()) << c.dstDir << " " << c.dstName << ": " << status.message;
    EXPECT_EQ(ReadFile("src/f"), "self");
    const velostest::FileFacts after = Facts(Native("src/f"));
    EXPECT_EQ(after.index, before.index);
    EXPECT_EQ(after.writeTime, before.writeTime);
    EXPECT_EQ(Temporaries("src"), 0);
  }
}

TEST_F(VELOSCopyWin32Test, NoReplaceRefusesATakenName) {
  MakeFile("src/f", "backup", false, kPast);
  WriteFile("dst/taken", "keep me");

  const velos::Status created = Copy("f", "fresh", {.noReplace = true});
  ASSERT_TRUE(created.ok()) << created.message;
  EXPECT_EQ(ReadFile("dst/fresh"), "backup");
  EXPECT_EQ(Facts(Native("dst/fresh")).writeTime, kPast);

  for (const char* name : {"taken", "TAKEN", "fresh"}) {
    const velos::Status status = Copy("f", name, {.noReplace = true});
    EXPECT_EQ(status.code, EEXIST) << name;
    EXPECT_NE(status.message.find(name), std::string::npos) << status.message;
  }
  EXPECT_EQ(ReadFile("dst/taken"), "keep me");
  // The name of the source itself is taken too: a back-up never "succeeds" onto the original.
  EXPECT_EQ(velos::CopyFile(Windows("src"), "f", Windows("src"), "f", {.noReplace = true}).code, EEXIST);
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(VELOSCopyWin32Test, RefusesUnsafeNamesBadSourcesAndProtectedTargets) {
  MakeFile("src/f", "x", false, kPast);
  MakeFile("src/held", "in use", false, kPast);
  fs::create_directory(Wide(Native("src/dir")));
  fs::create_directory(Wide(Native("dst/occupied")));
  WriteFile("dst/occupied/inside", "kept");
  MakeFile("dst/protected", "read-only target", true, kPast);
  WriteFile("notadir", "a file");
  const velostest::ExclusiveOpen held(Native("src/held"));
  ASSERT_TRUE(held.valid());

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
      {Windows("src"), "held", Windows("dst"), "g", EACCES},  // another program holds it
      {Windows("src"), "f", Windows("nodir"), "g", ENOENT},
      {Windows("src"), "f", Windows("notadir"), "g", ENOTDIR},
      {Windows("src"), "f", Windows("dst"), "occupied", EISDIR},   // a directory holds the name
      {Windows("src"), "f", Windows("dst"), "protected", EACCES},  // Windows replaces no read-only file
  };
  for (const auto& c : cases) {
    const velos::Status status = velos::CopyFile(c.srcDir, c.srcName, c.dstDir, c.dstName);
    EXPECT_EQ(status.code, c.code) << c.srcName << " -> " << c.dstName << ": " << status.message;
    EXPECT_FALSE(status.message.empty());
  }
  EXPECT_FALSE(Exists("escape"));
  EXPECT_FALSE(Exists("dst/g"));
  EXPECT_EQ(ReadFile("dst/occupied/inside"), "kept");
  EXPECT_EQ(ReadFile("dst/protected"), "read-only target");
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(VELOSCopyWin32Test, DryRunChangesNothing) {
  MakeFile("src/f", "new", false, kPast);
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

TEST_F(VELOSCopyWin32Test, RemovesOnlyTheTemporariesOfEndedProcesses) {
  const std::string prefix = velos::TempPrefix();
  // Process ids are multiples of 4 on Windows: no process has the id INT_MAX.
  const std::string ended = std::to_string(INT_MAX);
  const std::string alive = std::to_string(::GetCurrentProcessId());
  WriteFile("dst/" + prefix + ended + "-0a1b", "left by a killed copy");
  MakeFile("dst/" + prefix + ended + "-ffff", "read-only, as the copy of a read-only file is", true, kPast);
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
TEST_F(VELOSCopyWin32Test, BackingUpMovesTheReplacedFileToItsBackUpName) {
  MakeFile("src/f", "new content", false, kPast);
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* keptAs;  // "" when nothing is kept
  } cases[] = {
      {"a file", [this] { MakeFile("dst/f", "old content", false, kPast + 50); }, "f.bak"},
      {"the plain back-up name is taken",
       [this] {
         MakeFile("dst/f", "old content", false, kPast + 50);
         MakeFile("dst/f.bak", "earlier", false, kPast);
         MakeFile("dst/f.bak.1", "earlier 1", true, kPast);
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
TEST_F(VELOSCopyWin32Test, BackingUpChangesNothingWhereItCannotKeepTheReplacedFile) {
  MakeFile("src/f", "new content", false, kPast);
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* backUp;
    int code;
  } cases[] = {
      {"the back-up name is no file name", [this] { MakeFile("dst/f", "old", false, kPast); }, "a\\b",
       EINVAL},
      {"a folder holds the name", [this] { fs::create_directory(Wide(Native("dst/f"))); }, "f.bak", EISDIR},
      {"the target is read-only", [this] { MakeFile("dst/f", "old", true, kPast); }, "f.bak", EACCES},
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
