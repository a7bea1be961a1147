// The File environment and its document ids.
#include <gtest/gtest.h>

#include <string>

#include "VELDocumentsTestFixture.h"
#include "VELIDocEnvironment.h"
#include "VELIDocId.h"
#include "VELIFileDescriptor.h"
#include "VELTestSystem.h"

namespace {

using DocIdTest = VELDocumentsTest;

// Both lookups must give the same object, each with its own reference, and the name must match
// exactly, case included.
TEST(DocEnvironment, FileIsOneProcessWideComponentOtherNamesAreNone) {
  VELIDocEnvironment* first = VELDocEnvManager::GetEnvironment("File");
  VELIDocEnvironment* second = VELDocEnvManager::GetEnvironment("File");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetName(), "File");
  EXPECT_STREQ(first->IsA(), "VELFileDocEnvironment");

  // This count already includes the references of first and second; what the process itself holds
  // comes on top, so the test compares differences rather than fixed numbers.
  const unsigned long held = first->GetRefCount();
  void* queried = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_VELIDocEnvironment, &queried), S_OK);
  EXPECT_EQ(queried, first);
  EXPECT_EQ(first->GetRefCount(), held + 1);
  first->Release();
  second->Release();
  // Two of three references are given back: held + 1 - 2. The release below returns the last one,
  // and the environment lives on with the process's reference.
  EXPECT_EQ(first->GetRefCount(), held - 1);
  first->Release();

  for (const char* other : {"file", "FILE", "", "Vault"}) {
    EXPECT_EQ(VELDocEnvManager::GetEnvironment(other), nullptr) << other;
  }
}

TEST_F(DocIdTest, KeepsIdentifierAndTypeAsGiven) {
  // Mixed case and a forward slash stay exactly as the caller wrote them.
  const std::string identifier = Windows("Sub/Part.Model");
  VELBaseUnknown_var handle = MakeId(identifier, "model");
  VELIDocId* id = As<VELIDocId>(handle);
  ASSERT_NE(id, nullptr);

  VELUnicodeString text, type;
  EXPECT_EQ(id->GetIdentifierText(text), S_OK);
  EXPECT_EQ(text, identifier.c_str());
  EXPECT_EQ(id->GetDocumentType(type), S_OK);
  EXPECT_EQ(type, "model");
  EXPECT_EQ(id->GetEnvironmentName(), "File");
  EXPECT_EQ(id->IsNull(), 0);
  EXPECT_STREQ(id->IsA(), "VELFileDocId");
  // The handle owns the only reference; As gives a borrowed pointer that must not be released.
  EXPECT_EQ(id->GetRefCount(), 1u);
}

TEST_F(DocIdTest, AnswersItsInterfaceWithAReference) {
  VELBaseUnknown_var handle = MakeId(Windows("a.model"));
  VELIDocId* id = As<VELIDocId>(handle);
  ASSERT_NE(id, nullptr);

  void* queried = nullptr;
  ASSERT_EQ(id->QueryInterface(IID_VELIDocId, &queried), S_OK);
  EXPECT_EQ(queried, id);
  EXPECT_EQ(id->GetRefCount(), 2u);
  static_cast<VELIDocId*>(queried)->Release();

  // An id is no file descriptor: the query fails and gives no object.
  queried = &handle;
  // The output starts as a non-null value, so the null check below proves that the failed query
  // cleared it.
  EXPECT_TRUE(FAILED(id->QueryInterface(IID_VELIFileDescriptor, &queried)));
  EXPECT_EQ(queried, nullptr);
  EXPECT_EQ(id->GetRefCount(), 1u);
}

struct IdentifierCase {
  const char* label;
  std::string identifier;
  HRESULT result;
  bool made;
  // Compared only when an id was made, so its value in the "empty" case has no effect.
  int isNull;
};

TEST_F(DocIdTest, IdentifiersThatNameNoFile) {
  // A missing file and a relative path still give ordinary ids, because the environment tests only
  // whether the text translates to a native path. Text that does not translate gives a null id
  // with S_OK; only the empty identifier is refused outright.
  const IdentifierCase cases[] = {
      {"absolute path", Windows("a.model"), S_OK, true, 0},
      {"relative path", "a.model", S_OK, true, 0},
      {"missing file on a mapped drive", "Z:\\no\\such\\file.model", S_OK, true, 0},
      {"empty", "", E_INVALIDARG, false, 0},
      {"unmapped drive", "Q:\\data\\a.model", S_OK, true, kDriveMap ? 1 : 0},  // on Windows the system's
      {"UNC path", "\\\\server\\share\\a.model", S_OK, true, 1},
  };
  VELIDocEnvironment* environment = VELDocEnvManager::GetEnvironment("File");
  ASSERT_NE(environment, nullptr);
  for (const IdentifierCase& c : cases) {
    SCOPED_TRACE(c.label);
    VELIDocId* id = nullptr;
    EXPECT_EQ(environment->GetDocIdFromIdentifier(c.identifier.c_str(), "", id), c.result);
    // Fatal on a mismatch, since the lines below use the pointer; the refused case, which has no
    // id, leaves the loop body right after.
    ASSERT_EQ(id != nullptr, c.made);
    if (id == nullptr) continue;
    EXPECT_EQ(id->IsNull(), c.isNull);
    VELUnicodeString text;
    id->GetIdentifierText(text);
    // A null id must keep its text as well, so this is checked whatever IsNull answers.
    EXPECT_EQ(text, c.identifier.c_str());
    // Zero references left means that the caller owned the only one and that the environment keeps
    // none on the ids it makes.
    EXPECT_EQ(id->Release(), 0u);
  }
  environment->Release();
}

}  // namespace
