#include "VELTempDirTest.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "VELOS.h"

namespace fs = std::filesystem;

namespace {

// The path of a UTF-8 name: on Windows a narrow string would be taken in the ANSI code page.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Gives the owner full rights on every folder below `path` (without following links), so that nothing
// inside stops the removal. On Windows a read-only file cannot be removed either.
void MakeRemovable(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
#if defined(_WIN32)
  if (fs::is_regular_file(status))
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
#endif
  if (!fs::is_directory(status)) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  for (const auto& entry : fs::directory_iterator(path, error)) MakeRemovable(entry.path());
}

}  // namespace

#if defined(_WIN32)
// A fresh folder in the system's temporary folder (GetTempPathW), under a random name that no other
// folder has: creating a folder fails where one exists.
void VELTempDirTest::SetUp() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  ASSERT_FALSE(error) << "no temporary folder: " << error.message();
  std::random_device random;
  for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
    const fs::path folder = base / ("veltest-" + std::to_string(random()));
    if (fs::create_directory(folder, error)) {
      const std::u8string text = fs::absolute(folder, error).u8string();
      root_.assign(text.begin(), text.end());
    }
  }
  ASSERT_FALSE(root_.empty()) << "cannot create a temporary folder in " << base.string();
}
#else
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
#endif

void VELTempDirTest::TearDown() {
  if (root_.empty()) return;
  MakeRemovable(PathOf(root_));
  std::error_code error;
  fs::remove_all(PathOf(root_), error);
  EXPECT_FALSE(error) << "cannot remove " << root_ << ": " << error.message();
}

std::string VELTempDirTest::Native(const std::string& relative) const {
  if (relative.empty()) return root_;
#if defined(_WIN32)
  std::string native = root_ + "\\" + relative;
  for (char& c : native) c = c == '/' ? '\\' : c;
  return native;
#else
  return root_ + "/" + relative;
#endif
}

std::string VELTempDirTest::Windows(const std::string& relative) const {
  std::string windows;
  const velos::Status status = velos::FromNative(Native(relative), windows);
  EXPECT_TRUE(status.ok()) << status.message;
  return windows;
}

void VELTempDirTest::WriteFile(const std::string& relative, const std::string& content) {
  std::error_code ignored;
  fs::create_directories(PathOf(Native(relative)).parent_path(), ignored);
  std::ofstream out(PathOf(Native(relative)), std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << "cannot create " << Native(relative);
  out << content;
  out.close();
  ASSERT_TRUE(out) << "cannot write " << Native(relative);
}

std::string VELTempDirTest::ReadFile(const std::string& relative) {
  std::ifstream in(PathOf(Native(relative)), std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << Native(relative);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool VELTempDirTest::Exists(const std::string& relative) {
  std::error_code error;
  return fs::exists(fs::symlink_status(PathOf(Native(relative)), error));
}
