// GoogleTest fixture: every test gets a fresh folder under the system temporary directory, removed after the
// test even when it holds read-only files or folders. Paths are given relative to that folder, with "/".
// On Windows the folder is in the system's temporary folder (a real "C:\..." path) and native paths use "\".
#pragma once

#include <gtest/gtest.h>

#include <string>

class VELTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Native path of `relative` in the folder (the folder itself for "").
  std::string Native(const std::string& relative = "") const;
  // The same path in Windows form, as the platform's path translation gives it.
  std::string Windows(const std::string& relative = "") const;

  // Creates or replaces a file with `content`, and the missing folders on the way.
  void WriteFile(const std::string& relative, const std::string& content);
  // The whole content of a file ("" and a test failure when it cannot be read).
  std::string ReadFile(const std::string& relative);
  // True when something (a file, a folder, even a dangling link) has that name.
  bool Exists(const std::string& relative);

 private:
  std::string root_;
};
