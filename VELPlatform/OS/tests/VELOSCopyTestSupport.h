// A temporary folder with a source directory "src" and a target directory "dst" for the copy tests, and
// the checks they share: what a file holds, its identity and times, and whether a temporary file was left.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "VELOS.h"
#include "VELTempDirTest.h"

class VELOSCopyTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    std::filesystem::create_directory(Native("src"));
    std::filesystem::create_directory(Native("dst"));
  }

  velos::Status Copy(const std::string& srcName, const std::string& dstName,
                     velos::CopyOptions options = {}) {
    return velos::CopyFile(Windows("src"), srcName, Windows("dst"), dstName, options);
  }

  // Writes a file and gives it a modification time in the past and the mode `mode`.
  void MakeFile(const std::string& relative, const std::string& content, mode_t mode, time_t mtime) {
    WriteFile(relative, content);
    const timespec times[2] = {{mtime, 0}, {mtime, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Native(relative).c_str(), times, 0), 0);
    ASSERT_EQ(::chmod(Native(relative).c_str(), mode), 0);
  }

  struct stat Stat(const std::string& relative) {
    struct stat st {};
    EXPECT_EQ(::lstat(Native(relative).c_str(), &st), 0) << relative;
    return st;
  }

  // Names in "dst" that start with the reserved prefix.
  int Temporaries(const std::string& relative = "dst") {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Native(relative))) {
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
};
