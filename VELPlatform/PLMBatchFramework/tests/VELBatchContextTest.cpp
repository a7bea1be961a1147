// The batch context: set-up, selection, report names, session records, return code and current context.
#include "VELBatchContext.h"

#include <gtest/gtest.h>

#include "PLMBatchTestPrinting.h"
#include "VELDocumentServices.h"
#include "VELErrorManager.h"
#include "VELIDocEnvironment.h"
#include "VELTempDirTest.h"

namespace {

// A component held by the test; released at the end of its scope.
struct Component {
  // A new object starts with one reference, which the destructor below gives back; the tests count
  // from that 1.
  VELBaseUnknown* object = new VELBaseUnknown;
  ~Component() { object->Release(); }
};

// A document id of the "File" environment, with the reference the environment hands back.
VELBaseUnknown_var FileDocId(const char* iPath) {
  VELIDocEnvironment* environment = VELDocEnvManager::GetEnvironment("File");
  EXPECT_NE(environment, nullptr);
  // EXPECT_NE records the failure but does not stop the function, so the null pointer has to be
  // caught here.
  if (!environment) return {};
  VELIDocId* id = nullptr;
  environment->GetDocIdFromIdentifier(iPath, "", id);
  // The environment came with a reference of its own, which is not needed once the id is there.
  environment->Release();
  // Adopt takes over the reference that came with the id; adding another one would leave the id
  // alive for good.
  return VELBaseUnknown_var::Adopt(id);
}

TEST(VELBatchContext, SetUpAndReadBack) {
  VELBatchContext context;
  context.SetPLMBatchProviderName("File");
  context.SetPLMBatchOutProviderName("Other");
  context.SetWriteMode(2);
  context.SetBatchOwner(1);
  context.SetMappingDirectory("\\ DEFAULT \\", "C:\\out");
  context.SetVariable("V", "value");
  EXPECT_EQ(context.GetPLMBatchProviderName(), "File");
  EXPECT_EQ(context.GetPLMBatchOutProviderName(), "Other");
  EXPECT_EQ(context.GetWriteMode(), 2);
  EXPECT_EQ(context.GetBatchOwner(), 1);
  EXPECT_EQ(context.GetMappingDirectory("\\ DEFAULT \\"), "C:\\out");
  // A key that was never set gives an empty string, not the default directory.
  EXPECT_EQ(context.GetMappingDirectory("\\ PLMBATCH \\"), "");
  VELUnicodeString value;
  EXPECT_EQ(context.GetVariable("V", value), 1);
  EXPECT_EQ(value, "value");
  // The return value tells whether the variable exists, so an unknown name can be told from an
  // empty value.
  EXPECT_EQ(context.GetVariable("W", value), 0);

  VELListValVELUnicodeString documents;
  documents.Append("C:\\in\\a.model");
  context.SetListOfDoc(documents);
  context.AddDoc("C:\\in\\b.model");
  const VELListValVELUnicodeString read = context.GetListOfDoc();
  ASSERT_EQ(read.Size(), 2);
  // These lists count from 1, so index 2 is the second and last entry.
  EXPECT_EQ(read[2], "C:\\in\\b.model");
  EXPECT_EQ(documents.Size(), 1);  // the caller's list is its own

  // Whether a code was set is kept apart from the code itself, so no code value has to stand for
  // "none".
  EXPECT_EQ(context.HasReturnCode(), 0);
  EXPECT_EQ(context.SetReturnCode(2, "<BR>html"), S_OK);
  EXPECT_EQ(context.HasReturnCode(), 1);
  EXPECT_EQ(context.GetReturnCode(), 2);
  EXPECT_EQ(context.GetReturnMessage(), "<BR>html");
}

TEST(VELBatchContext, ErrorManagerOwnGivenOrNone) {
  VELBatchContext context;
  // A new context comes with an error manager without being given one.
  ASSERT_NE(context.GetErrorManager(), nullptr);
  VELErrorManager other;
  context.SetErrorManager(&other);
  EXPECT_EQ(context.GetErrorManager(), &other);
  // Null is accepted and does not bring the context's own manager back, so callers of
  // GetErrorManager must expect null. It also detaches other, which was declared later and is
  // therefore destroyed before the context.
  context.SetErrorManager(nullptr);
  EXPECT_EQ(context.GetErrorManager(), nullptr);
}

TEST(VELBatchContext, SelectionHoldsReferences) {
  // Declared outside the inner scope, so that their counts can be read after the context is gone.
  Component a, b, stranger;
  {
    VELBatchContext context;
    EXPECT_EQ(context.AddSelectedObject(a.object, "C:\\a", "FlatQueryResult", ""), 1);
    EXPECT_EQ(context.AddSelectedObject(b.object, "C:\\b", "FlatQueryResult", "extra"), 2);
    // The return value is the size of the selection; a null object is not added, so it stays 2.
    EXPECT_EQ(context.AddSelectedObject(nullptr, "C:\\n", "FlatQueryResult", ""), 2);
    // One reference from Component and one from the selection.
    EXPECT_EQ(a.object->GetRefCount(), 2u);
    EXPECT_EQ(context.GetSelection()[1].identifier, "C:\\b");
    EXPECT_EQ(context.GetSelection()[1].kind, "FlatQueryResult");
    EXPECT_EQ(context.GetSelection()[1].extra, "extra");
    EXPECT_EQ(context.GetSelection()[0].kind, "FlatQueryResult");
    EXPECT_EQ(context.GetSelection()[0].extra, "");

    VELListValVELBaseUnknown_var list;
    EXPECT_EQ(context.GetListOfSelectedObjects(list), 2);
    ASSERT_EQ(list.Size(), 2);
    // The list counts from 1 while the selection above counts from 0: list[1] is the object of
    // GetSelection()[0].
    EXPECT_EQ(list[1].get(), a.object);
    EXPECT_EQ(list[2].get(), b.object);

    // A report name needs a selected object and a text that is not empty; a second name for the
    // same object replaces the first.
    EXPECT_EQ(context.SetObjectReportName(stranger.object, "x.model"), E_FAIL);
    EXPECT_EQ(context.SetObjectReportName(a.object, ""), E_FAIL);
    EXPECT_EQ(context.SetObjectReportName(a.object, "a.model"), S_OK);
    EXPECT_EQ(context.SetObjectReportName(a.object, "a_1.model"), S_OK);
    EXPECT_EQ(context.GetObjectReportName(a.object), "a_1.model");
    EXPECT_EQ(context.GetObjectReportName(b.object), "");

    EXPECT_EQ(context.RemoveSelectedObject(stranger.object), 0);
    EXPECT_EQ(context.RemoveSelectedObject(a.object), 1);
    EXPECT_EQ(context.RemoveSelectedObject(a.object), 0);
    EXPECT_EQ(context.GetSelection().size(), 1u);
    // Removing an object drops its report name with it, so asking again gives an empty string.
    EXPECT_EQ(context.GetObjectReportName(a.object), "");
  }
  // The context and the list have let go of their references, which leaves the one that Component
  // holds.
  EXPECT_EQ(a.object->GetRefCount(), 1u);
  EXPECT_EQ(b.object->GetRefCount(), 1u);
}

TEST(VELBatchContext, IdentifierTextOfDocumentIds) {
  VELBatchContext context;
  const VELBaseUnknown_var id = FileDocId("C:\\in\\a.model");
  ASSERT_TRUE(id);
  VELUnicodeString xml;
  EXPECT_EQ(context.GetXMLForObject(id, xml), S_OK);
  EXPECT_EQ(xml, "C:\\in\\a.model");

  Component plain;
  VELUnicodeString untouched("untouched");
  // An object that is no document id has no identifier text; the call fails and leaves the output
  // as it was.
  EXPECT_EQ(context.GetXMLForObject(plain.object, untouched), E_FAIL);
  EXPECT_EQ(context.GetXMLForObject(nullptr, untouched), E_FAIL);
  EXPECT_EQ(untouched, "untouched");
}

class VELBatchContextSession : public VELTempDirTest {
 protected:
  void TearDown() override {
    // Open documents are kept by the service beyond the test body, so they are closed before the
    // base tear-down deals with the directory their files are in.
    VELDocumentServices::CloseAll();
    VELTempDirTest::TearDown();
  }
};

TEST_F(VELBatchContextSession, SessionRecordsOpenedDocuments) {
  WriteFile("a.model", "a");
  const VELBaseUnknown_var id = FileDocId(Windows("a.model").c_str());
  ASSERT_TRUE(id);
  VELDocument* document = nullptr;
  // The downcast holds because FileDocId wraps a VELIDocId under its base type.
  ASSERT_EQ(VELDocumentServices::Open(static_cast<VELIDocId*>(id.get()), document, 0), S_OK);
  VELBatchContext context;
  EXPECT_EQ(context.AddSessionObjectAndName(document, VELUnicodeString(Windows("a.model"))), S_OK);
  EXPECT_EQ(context.AddSessionObjectAndName(nullptr, "x"), E_INVALIDARG);
  // The refused null document left no record behind.
  ASSERT_EQ(context.GetSessionRecords().size(), 1u);
  EXPECT_EQ(context.GetSessionRecords()[0].document.get(), document);
  EXPECT_EQ(context.GetSessionRecords()[0].name, VELUnicodeString(Windows("a.model")));
}

// The current context is shared by the process and set only by MakeCurrent: creating second does
// not displace first. A destroyed context withdraws itself only if it is the current one.
TEST(VELBatchContext, CurrentContextIsTheLastMadeCurrentUntilDestroyed) {
  auto first = std::make_unique<VELBatchContext>();
  auto second = std::make_unique<VELBatchContext>();
  first->MakeCurrent();
  EXPECT_EQ(VELBatchContext::GetCurrent(), first.get());
  second->MakeCurrent();
  EXPECT_EQ(VELBatchContext::GetCurrent(), second.get());
  first.reset();  // not current: nothing changes
  EXPECT_EQ(VELBatchContext::GetCurrent(), second.get());
  second.reset();
  // Null and not a dangling pointer, so callers can test for "no current context".
  EXPECT_EQ(VELBatchContext::GetCurrent(), nullptr);
}

}  // namespace
