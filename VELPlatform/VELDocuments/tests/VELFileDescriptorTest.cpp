// File descriptors: which paths get one, and the access rights they report.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "VELDocumentsTestFixture.h"
#include "VELIFileDescriptor.h"
#include "VELOS.h"

namespace {

using FileDescriptorTest = VELDocumentsTest;
using velos::testing::Op;

struct DescriptorCase {
  const char* label;
  Entry entry;
  // Rows that set this use Entry::Missing, so Make creates nothing for them.
  const char* path;  // used instead of the entry's path when set
  HRESULT result;
};

TEST_F(FileDescriptorTest, OnlyRegularFilesGetADescriptor) {
  const DescriptorCase cases[] = {
      {"regular file", Entry::File, nullptr, S_OK},
      {"missing", Entry::Missing, nullptr, E_FAIL},
      {"directory", Entry::Directory, nullptr, E_FAIL},
      {"FIFO", Entry::Fifo, nullptr, E_FAIL},
      {"device", Entry::Missing, "Z:\\dev\\null", E_FAIL},
      {"unmapped drive", Entry::Missing, "Q:\\a.model", E_FAIL},
      {"empty path", Entry::Missing, "", E_FAIL},
  };
  int index = 0;
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Skipped before Make is called, since Make reports a test failure for a FIFO on Windows.
    if (c.entry == Entry::Fifo && !kFifos) continue;
    // The running index gives each row its own name, so a "missing" row cannot meet an entry left
    // by an earlier row.
    const std::string made = Make(c.entry, "entry" + std::to_string(index++));
    const std::string path = c.path != nullptr ? c.path : made;
    // A stale value that the call must overwrite; it is never dereferenced.
    VELIFileDescriptor* descriptor = reinterpret_cast<VELIFileDescriptor*>(&index);
    EXPECT_EQ(VELxPDMInternalDescriptor::CreateFileDescriptor(path.c_str(), descriptor), c.result);
    if (FAILED(c.result)) {
      EXPECT_EQ(descriptor, nullptr);
      continue;
    }
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetPath(), path.c_str());
    EXPECT_STREQ(descriptor->IsA(), "VELFileDescriptor");
    void* queried = nullptr;
    // Fatal on failure because the two releases below count on the reference this query adds.
    ASSERT_EQ(descriptor->QueryInterface(IID_VELIFileDescriptor, &queried), S_OK);
    EXPECT_EQ(queried, descriptor);
    descriptor->Release();
    // Creation gave one reference and the query a second, so the first Release leaves 1 and this
    // one must answer 0.
    EXPECT_EQ(descriptor->Release(), 0u);
  }
}

struct AccessCase {
  const char* label;
  // As the rows use it, 4 asks for reading, 2 for writing and 6 for both; 0, 1 and -4 are rejected
  // as invalid.
  int mode;
  bool readOnlyFile;       // the owner's write bit is off
  std::optional<Op> deny;  // the access check of this kind answers "denied"
  HRESULT result;
  // 0 when access is granted, 1 when it is not. A refusal is still S_OK in result, because the
  // question itself was answered.
  VELLibStatus status;
};

// A combined mode needs both rights: with reading denied, mode 6 gives 1 while mode 2 still gives
// 0.
TEST_F(FileDescriptorTest, AccessRightsAreAskedOfTheFileEachTime) {
  const AccessCase cases[] = {
      {"read", 4, false, std::nullopt, S_OK, 0},
      {"write", 2, false, std::nullopt, S_OK, 0},
      {"read and write", 6, false, std::nullopt, S_OK, 0},
      {"read of a read-only file", 4, true, std::nullopt, S_OK, 0},
      {"write of a read-only file", 2, true, std::nullopt, S_OK, 1},
      {"both on a read-only file", 6, true, std::nullopt, S_OK, 1},
      {"read refused", 4, false, Op::AccessRead, S_OK, 1},
      {"write with read refused", 2, false, Op::AccessRead, S_OK, 0},
      {"both with read refused", 6, false, Op::AccessRead, S_OK, 1},
      {"write refused", 2, false, Op::AccessWrite, S_OK, 1},
      {"read with write refused", 4, false, Op::AccessWrite, S_OK, 0},
      {"no mode", 0, false, std::nullopt, E_INVALIDARG, 1},
      {"execute", 1, false, std::nullopt, E_INVALIDARG, 1},
      {"negative", -4, false, std::nullopt, E_INVALIDARG, 1},
  };
  int index = 0;
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Without the seam the denial cannot be injected, so only these rows are skipped and the
    // others still run.
    if (c.deny && !SeamsCompiledIn()) continue;
    const std::string name = "file" + std::to_string(index++);
    const std::string path = Make(Entry::File, name);
    VELIFileDescriptor* descriptor = nullptr;
    ASSERT_EQ(VELxPDMInternalDescriptor::CreateFileDescriptor(path.c_str(), descriptor), S_OK);
    // Takes over the creation reference, so the descriptor is released at the end of each pass.
    VELBaseUnknown_var held = VELBaseUnknown_var::Adopt(descriptor);
    // Rights change after the descriptor is made: it must see the file as it is now.
    if (c.readOnlyFile) {
      std::filesystem::permissions(Native(name), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    }
    // Set only after the descriptor exists, so the fault cannot disturb its creation.
    if (c.deny) velos::testing::FailNth(*c.deny, 1, EACCES, true);
    // Neither 0 nor 1, so a call that leaves the status unwritten fails the check.
    VELLibStatus status = -1;
    EXPECT_EQ(descriptor->GetAccessRight(c.mode, status), c.result);
    // All rows share one test and TearDown runs only after the last, so a fault left set here
    // would reach the next row.
    velos::testing::ClearFaults();
    EXPECT_EQ(status, c.status);
  }
}

// Unlike a refused right, which is S_OK with status 1, a vanished file gives a failing result as
// well as status 1.
TEST_F(FileDescriptorTest, AFileGoneSinceTheDescriptorWasMadeIsAFailure) {
  const std::string path = Make(Entry::File, "a.model");
  VELIFileDescriptor* descriptor = nullptr;
  ASSERT_EQ(VELxPDMInternalDescriptor::CreateFileDescriptor(path.c_str(), descriptor), S_OK);
  VELBaseUnknown_var held = VELBaseUnknown_var::Adopt(descriptor);
  ASSERT_TRUE(std::filesystem::remove(Native("a.model")));
  // Starts at the "granted" value, so the 1 expected below must come from the call.
  VELLibStatus status = 0;
  EXPECT_TRUE(FAILED(descriptor->GetAccessRight(4, status)));
  EXPECT_EQ(status, 1);
}

}  // namespace
