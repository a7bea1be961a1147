// Loading modules: each module's registration runs once, and a file that is no module gives a clear error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VELDictionary.h"
#include "VELOMTestModule.h"
#include "VELTempDirTest.h"

namespace {

class ModuleLoaderTest : public VELTempDirTest {};

TEST_F(ModuleLoaderTest, LoadingAModuleAgainRegistersNothingMore) {
  ASSERT_NE(TestModuleHandle(), nullptr);
  auto* counters = TestModuleSymbol<VELOMTestCounters*()>(kTestModuleCountersSymbol)();
  EXPECT_EQ(counters->registrations, 1);
  std::string error = "stale";
  EXPECT_EQ(VELModuleLoader::Load(kTestModuleFile, &error), S_OK);
  EXPECT_EQ(error, "");
  EXPECT_EQ(counters->registrations, 1);
  EXPECT_EQ(VELOMModule::RunPendingRegistrations(), 0);
  EXPECT_EQ(VELDictionary::ListImplementations("VELITestGreeter").size(), 1u);
}

TEST_F(ModuleLoaderTest, AFileThatIsNoModuleGivesAClearError) {
  WriteFile("text.so", "not a shared library\n");
  struct Case {
    const char* what;
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {
      {"missing file", Native("missing.so"), E_FAIL},
      {"missing folder", Native("no/such/folder/module.so"), E_FAIL},
      {"not a library", Native("text.so"), E_FAIL},
      {"no path", "", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(VELModuleLoader::Load(c.path, &error), c.expected);
    EXPECT_NE(error, "");
    if (!c.path.empty()) {
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(VELModuleLoader::Load(c.path), c.expected);  // no error text asked for
  }
  EXPECT_TRUE(Exists("text.so"));
  EXPECT_EQ(ReadFile("text.so"), "not a shared library\n");
}

// A folder holding a copy of the test module, a file that is no module, a text file and a folder whose
// name looks like a module: the copy is loaded (as a module of its own, whose registrations find their
// pairs known), the broken file is reported, the rest is passed over.
//
// The module names end as the system's do. On Windows a loaded DLL cannot be removed, and a module stays
// loaded for the life of the process: there the folder is one in the build tree, emptied at the next run.
TEST_F(ModuleLoaderTest, LoadsTheModulesOfAFolder) {
  ASSERT_NE(TestModuleHandle(), nullptr);
#if defined(_WIN32)
  const std::string suffix = ".dll";
  const std::filesystem::path folder = std::filesystem::path(kTestModuleFile).parent_path() / "module-folder";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const auto In = [&](const std::string& iName) { return (folder / iName).string(); };
#else
  const std::string suffix = ".so";
  const std::filesystem::path folder = Native();
  const auto In = [&](const std::string& iName) { return Native(iName); };
#endif
  std::error_code copyError;
  std::filesystem::copy_file(kTestModuleFile, In("a_greeter" + suffix), copyError);
  ASSERT_FALSE(copyError) << copyError.message();
  std::ofstream(In("b_broken" + suffix)) << "garbage";
  std::ofstream(In("notes.txt")) << "not a module either";
  std::filesystem::create_directory(In("c_folder" + suffix));

  std::string error;
  EXPECT_EQ(VELModuleLoader::LoadDirectory(folder.string(), &error), 1);
  EXPECT_NE(error.find("b_broken" + suffix), std::string::npos) << error;
  EXPECT_EQ(error.find("notes.txt"), std::string::npos) << error;
  EXPECT_EQ(error.find("c_folder" + suffix), std::string::npos) << error;

  void* copy = nullptr;
  ASSERT_TRUE(velos::LoadLibrary(In("a_greeter" + suffix), copy).ok());
  EXPECT_NE(copy, TestModuleHandle());
  auto* countersOf =
      reinterpret_cast<VELOMTestCounters* (*)()>(velos::FindSymbol(copy, kTestModuleCountersSymbol));
  ASSERT_NE(countersOf, nullptr);
  EXPECT_EQ(countersOf()->registrations, 1);
  EXPECT_EQ(VELDictionary::ListImplementations("VELITestGreeter").size(), 1u);

  EXPECT_EQ(VELModuleLoader::LoadDirectory(Native("no-such-folder"), &error), -1);
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
