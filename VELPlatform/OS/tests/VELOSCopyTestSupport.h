// A temporary folder with a source directory "src" and a target directory "dst" for the copy tests of every
// back-end, and the checks they share: what a file holds, whether it is read-only, its modification time and
// identity, and whether a temporary file was left. These ask the system directly, not the code under test.
// The POSIX tests also set and read permission bits (MakeFile with a mode, Stat).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

#if defined(_WIN32)
#include "VELOSWin32TestSupport.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace velostest {

// A modification time in the system's own unit: nanoseconds since 1970 on POSIX, 100 ns since 1601 on
// Windows. kPastTime is 2001-09-09 01:46:40 UTC and a fraction of a second that no test writes by accident.
using FileTime = std::uint64_t;
#if defined(_WIN32)
inline constexpr FileTime kPastTime = kPast;
inline constexpr FileTime kSecond = 10000000;
inline constexpr bool kUnnamedTemporaries = false;  // a copy may be written to a file without a name
#else
inline constexpr FileTime kSecond = 1000000000;
inline constexpr FileTime kPastTime = 1000000000 * kSecond + 123456789;
inline constexpr bool kUnnamedTemporaries = true;
#endif

enum class Access { Writable, ReadOnly };

// Which file an entry is: device and inode, or volume and file index.
struct Identity {
  std::uint64_t volume = 0, index = 0;
  bool operator==(const Identity&) const = default;
};

}  // namespace velostest

class VELOSCopyTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    std::filesystem::create_directory(Path("src"));
    std::filesystem::create_directory(Path("dst"));
  }

  // The native path of `relative` as the standard library takes it.
  std::filesystem::path Path(const std::string& relative) const {
#if defined(_WIN32)
    return velostest::Wide(Native(relative));
#else
    return Native(relative);
#endif
  }

  velos::Status Copy(const std::string& srcName, const std::string& dstName,
                     velos::CopyOptions options = {}) {
    return velos::CopyFile(Windows("src"), srcName, Windows("dst"), dstName, options);
  }

  void EmptyTarget() {
    MakeWritable("dst");
    std::filesystem::remove_all(Path("dst"));
    std::filesystem::create_directory(Path("dst"));
  }

  // Writes a file with a modification time, read-only when asked (0444 on POSIX, else 0644).
  void MakeFile(const std::string& relative, const std::string& content, velostest::Access access,
                velostest::FileTime time) {
    WriteFile(relative, content);
    const bool readOnly = access == velostest::Access::ReadOnly;
#if defined(_WIN32)
    ASSERT_TRUE(velostest::SetWriteTime(Native(relative), time)) << relative;
    ASSERT_TRUE(velostest::SetReadOnly(Native(relative), readOnly)) << relative;
#else
    MakeFile(relative, content, readOnly ? 0444 : 0644, static_cast<time_t>(time / velostest::kSecond),
             static_cast<long>(time % velostest::kSecond));
#endif
  }

  bool IsReadOnly(const std::string& relative) {
#if defined(_WIN32)
    return (velostest::Attributes(Native(relative)) & FILE_ATTRIBUTE_READONLY) != 0;
#else
    return (Stat(relative).st_mode & 0222) == 0;
#endif
  }

  // A file made read-only by a test can be replaced and removed again.
  void MakeWritable(const std::string& relative) {
#if defined(_WIN32)
    velostest::SetReadOnly(Native(relative), false);
#else
    ::chmod(Native(relative).c_str(), 0755);
#endif
  }

  velostest::FileTime WriteTime(const std::string& relative) {
#if defined(_WIN32)
    return velostest::Facts(Native(relative)).writeTime;
#else
    const struct stat st = Stat(relative);
    return static_cast<velostest::FileTime>(st.st_mtim.tv_sec) * velostest::kSecond +
           static_cast<velostest::FileTime>(st.st_mtim.tv_nsec);
#endif
  }

  // The entry itself: a link is not followed on POSIX.
  velostest::Identity IdentityOf(const std::string& relative) {
#if defined(_WIN32)
    const velostest::FileFacts facts = velostest::Facts(Native(relative));
    return {facts.volume, facts.index};
#else
    const struct stat st = Stat(relative);
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
  }

  // Names in `relative` that start with the reserved prefix.
  int Temporaries(const std::string& relative = "dst") {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
      if (entry.path().filename().string().rfind(velos::TempPrefix(), 0) == 0) ++count;
    }
    return count;
  }

  // A text of `size` bytes that differs at every position modulo a prime, so that a misplaced block shows.
  static std::string Pattern(size_t size, char seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    return text;
  }

#if !defined(_WIN32)
  // Writes a file and gives it a modification time in the past (and `nanoseconds`) and the mode `mode`.
  void MakeFile(const std::string& relative, const std::string& content, mode_t mode, time_t mtime,
                long nanoseconds = 123456789) {
    WriteFile(relative, content);
    const timespec times[2] = {{mtime, 0}, { mtime, nanoseconds }};
    ASSERT_EQ(::utimensat(AT_FDCWD, Native(relative).c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(Native(relative).c_str(), mode), 0);
  }

  struct stat Stat(const std::string& relative) {
    struct stat st {};
    EXPECT_EQ(::lstat(Native(relative).c_str(), &st), 0) << relative;
    return st;
  }
#endif
};

// The copy tests that inject failures through the test seam: every fault and hook cleared around each test.
class VELOSFaultTest : public VELOSCopyTest {
 protected:
  void SetUp() override {
    VELOSCopyTest::SetUp();
    velos::testing::ClearFaults();
  }
  void TearDown() override {
    velos::testing::ClearFaults();
    velos::testing::AtNext(velos::testing::Moment::BeforePlacement, {});
    velos::testing::AtNext(velos::testing::Moment::AfterSourceRead, {});
    velos::testing::AtNext(velos::testing::Moment::AfterBackUpName, {});
    VELOSCopyTest::TearDown();
  }

  // As on a file system without unnamed temporary files: the copy is written to a named one (as it always
  // is on Windows).
  static void ForceNamedTemporary() {
    velos::testing::FailNth(velos::testing::Op::TempFile, 1, EOPNOTSUPP, /*sticky=*/true);
  }
  // Skip both in-kernel means (reflink and copy_file_range) so that the read/write loop runs (the only one
  // on Windows).
  static void ForceBufferLoop() {
    velos::testing::FailNth(velos::testing::Op::CopyRange, 1, EXDEV, /*sticky=*/true);
  }
};
