// The fixture of the path tests: each runs in its own current directory, the fresh temporary folder (on Z:
// on POSIX, where C: -> /some/folder and E: -> /some/folder/deeper are mapped too; on its own drive on
// Windows, where no drive is mapped).
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "VELOS.h"
#include "VELTempDirTest.h"

#if defined(_WIN32)
#include "VELOSWin32TestSupport.h"
#endif

class VELOSPathTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    saved_ = std::filesystem::current_path();
#if defined(_WIN32)
    std::filesystem::current_path(velostest::Wide(Native()));
#else
    std::filesystem::current_path(Native());
    ASSERT_TRUE(velos::MapDrive('C', "/some/folder").ok());
    ASSERT_TRUE(velos::MapDrive('e', "/some/folder/deeper/").ok());
#endif
    ASSERT_TRUE(velos::CurrentDirectory(cwd_).ok());
  }
  void TearDown() override {
    velos::ResetDriveMap();
    std::filesystem::current_path(saved_);
    VELTempDirTest::TearDown();
  }

  // "{cwd}" stands for the current directory in Windows form, "{parent}" for its parent, "{root}" for the
  // root of its drive and "{other}" for a drive letter that is not the current one.
  std::string Expand(std::string text) const {
    const std::string parent = cwd_.substr(0, cwd_.rfind('\\'));
#if defined(_WIN32)
    const std::string other(1, cwd_[0] == 'D' ? 'E' : 'D');
#else
    const std::string other = "C";  // mapped
#endif
    const std::pair<std::string, std::string> keys[] = {
        {"{cwd}", cwd_}, {"{parent}", parent}, {"{root}", cwd_.substr(0, 3)}, {"{other}", other}};
    for (const auto& [key, value] : keys) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
  }

  std::filesystem::path saved_;
  std::string cwd_;
};
