#include "VELTempDirTest.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "VELOS.h"

namespace fs = std::filesystem;

namespace {

// Gives the owner full rights on every folder below `path` (without following links), so that nothing
// inside stops the removal.
void MakeRemovable(const fs::path& path) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path, error))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  for (const auto& entry : fs::directory_iterator(path, error)) MakeRemovable(entry.path());
}

}  // namespace

void VELTempDirTest::SetUp() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "veltest-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  ASSERT_NE(::mkdtemp(buffer.data()), nullptr) << "cannot create a temporary folder in " << base;
  // The canonical form, so that the folder compares equal to what the system reports (getcwd, realpath).
  root_ = fs::canonical(buffer.data(), error).string();
  if (error) root_ = buffer.data();
}

void VELTempDirTest::TearDown() {
  if (root_.empty()) return;
  MakeRemovable(root_);
  std::error_code error;
  fs::remove_all(root_, error);
  EXPECT_FALSE(error) << "cannot remove " << root_ << ": " << error.message();
}

std::string VELTempDirTest::Native(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string VELTempDirTest::Windows(const std::string& relative) const {
  std::string windows;
  const velos::Status status = velos::FromNative(Native(relative), windows);
  EXPECT_TRUE(status.ok()) << status.message;
  return windows;
}

void VELTempDirTest::WriteFile(const std::string& relative, const std::string& content) {
  std::error_code ignored;
  fs::create_directories(fs::path(Native(relative)).parent_path(), ignored);
  std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << "cannot create " << Native(relative);
  out << content;
  out.close();
  ASSERT_TRUE(out) << "cannot write " << Native(relative);
}

std::string VELTempDirTest::ReadFile(const std::string& relative) {
  std::ifstream in(Native(relative), std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << Native(relative);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool VELTempDirTest::Exists(const std::string& relative) {
  std::error_code error;
  return fs::exists(fs::symlink_status(Native(relative), error));
}
