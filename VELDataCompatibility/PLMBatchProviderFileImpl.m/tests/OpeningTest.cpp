// Opening input documents from their ids on real files: what is handed back per id, what the session and
// the batch record, the locks, and the refusal of the output provider.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "TraceCapture.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELIDocEnvironment.h"
#include "VELTempDirTest.h"
#include "VELTrace.h"

namespace {

// How the provider's open hook answers for one identifier.
enum class Opens {
  // Each value is one way the hook can combine its return code with what it leaves in oDocument,
  // because the provider has to judge the two together.
  Really,             // through the document services, as the implementation subclass does
  Fails,              // fails without a document
  FailsWithDocument,  // opens the document, then reports failure
  PositiveCode,       // opens the document and answers S_FALSE
};

// Replaces only the open hook, so the adapter's own OpenDocuments and OpenDocument run unchanged
// around an outcome the test picks. Identifiers without an entry in behaviour are opened for real.
class OpeningProvider : public PLMBatchProviderFileAdapter {
 public:
  std::map<std::string, Opens> behaviour;  // by identifier text; Really when absent
  std::vector<int> flags;                  // one per call of the hook

 protected:
  // The answer is looked up by the identifier's text. A null id leaves the text as constructed, so
  // it is looked up like any other text and normally ends in the real open.
  HRESULT OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag) override {
    flags.push_back(iFlag);
    VELUnicodeString text;
    if (iDocId != nullptr) iDocId->GetIdentifierText(text);
    const auto found = behaviour.find(text.ToUtf8());
    const Opens how = found == behaviour.end() ? Opens::Really : found->second;
    // Returns before the services are called, so oDocument keeps what the caller put there.
    // FailsWithDocument below differs in that the open has already filled oDocument when E_FAIL is
    // returned.
    if (how == Opens::Fails) return E_FAIL;
    const HRESULT opened = VELDocumentServices::Open(iDocId, oDocument, iFlag);
    if (how == Opens::FailsWithDocument) return E_FAIL;
    // S_FALSE passes SUCCEEDED, so it stands for a success that is not S_OK. If the open itself
    // failed, its own code is returned instead.
    if (how == Opens::PositiveCode && SUCCEEDED(opened)) return S_FALSE;
    return opened;
  }
};

// The cast is unchecked and the result is borrowed from the handle. Callers first assert that the
// handle is filled, since an empty one gives a null pointer.
VELDocument* AsDocument(const VELBaseUnknown_var& iHandle) {
  return static_cast<VELDocument*>(iHandle.get());
}

class OpeningTest : public VELTempDirTest {
 protected:
  TraceCapture trace;  // the trace goes to its buffer for the whole test
  void SetUp() override {
    VELTempDirTest::SetUp();
    ASSERT_EQ(provider.SetBatchContext(&context), S_OK);
    trace.Take();  // the lines of the set-up are not the test's
  }
  // Open documents belong to the session and not to the fixture, so one left open would show up in
  // the ListOpen checks of a later test. They are closed before the base class tears down the
  // directory that holds their files.
  void TearDown() override {
    VELDocumentServices::CloseAll();
    VELTempDirTest::TearDown();
  }

  // A "File" id for the Windows path of `relative`, holding the test's reference.
  VELBaseUnknown_var Id(const std::string& relative) {
    VELIDocEnvironment* environment = VELDocEnvManager::GetEnvironment("File");
    // A gtest ASSERT can only be used in a function returning void, so the failure is recorded
    // here and the next line returns an empty handle.
    EXPECT_NE(environment, nullptr);
    if (environment == nullptr) return {};
    const VELBaseUnknown_var environmentHold = VELBaseUnknown_var::Adopt(environment);
    VELIDocId* docId = nullptr;
    EXPECT_EQ(environment->GetDocIdFromIdentifier(VELUnicodeString(Windows(relative)), "", docId), S_OK);
    return VELBaseUnknown_var::Adopt(docId);
  }

  // Renders the expected report from the catalog itself, message 78 with the Windows path as its
  // one parameter, so the tests do not depend on the wording of the message.
  std::string Failure(const std::string& relative) {
    const VELUnicodeString name(Windows(relative));
    return read_errmsg(78, 1, &name).ToUtf8();
  }

  // The three lists count from 1: the first id has its number in numbers[1] and its text in
  // reports[1].
  struct Outcome {
    HRESULT result = S_OK;
    VELListValVELBaseUnknown_var opened;
    VELRawCollint numbers;
    VELListValVELUnicodeString reports;
  };

  // Passes the ids in the order given, repeats included, and starts from empty lists, so the sizes
  // seen afterwards come from this one call.
  Outcome OpenAll(const std::vector<std::string>& iRelatives) {
    VELListValVELBaseUnknown_var ids;
    for (const std::string& relative : iRelatives) ids.Append(Id(relative));
    Outcome outcome;
    outcome.result = provider.OpenDocuments(ids, outcome.opened, outcome.numbers, outcome.reports);
    return outcome;
  }

  // Searching backwards from position 0 can only match at the start of the line, which makes this
  // a prefix test. Order and repeats are kept, so comparing the result with a vector also checks
  // how often a line was traced.
  static std::vector<std::string> Lines(const std::vector<std::string>& iLines, const std::string& iPrefix) {
    std::vector<std::string> found;
    for (const std::string& line : iLines) {
      if (line.rfind(iPrefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  // Declared before the provider, which is bound to its address, so that the context is destroyed
  // after the provider.
  VELBatchContext context;
  OpeningProvider provider;
};

TEST_F(OpeningTest, EachIdGetsItsDocumentNumberAndReportAndTheLastFailureIsTheResult) {
  WriteFile("a.model", "a");
  WriteFile("c.model", "c");
  const Outcome outcome = OpenAll({"a.model", "b.model", "c.model"});  // b.model is not on disk

  // The last id opens well, yet the result is still the failure of the second one.
  EXPECT_EQ(outcome.result, E_FAIL);
  ASSERT_EQ(outcome.numbers.Size(), 3);
  EXPECT_EQ(outcome.numbers[1], 0);
  EXPECT_EQ(outcome.numbers[2], 78);
  EXPECT_EQ(outcome.numbers[3], 0);
  ASSERT_EQ(outcome.reports.Size(), 3);
  EXPECT_EQ(outcome.reports[1].ToUtf8(), "");
  EXPECT_EQ(outcome.reports[2].ToUtf8(), Failure("b.model"));
  EXPECT_EQ(outcome.reports[3].ToUtf8(), "");
  ASSERT_EQ(outcome.opened.Size(), 3);
  // A failed open still takes its place in the list as an empty handle. That keeps c.model at
  // position 3, in line with its id.
  EXPECT_FALSE(outcome.opened[2]);
  for (const int i : {1, 3}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(outcome.opened[i]);
    EXPECT_EQ(AsDocument(outcome.opened[i])->GetLockCount(), 1);
  }
  EXPECT_EQ(AsDocument(outcome.opened[1])->displayName().ToUtf8(), Native("a.model"));
  EXPECT_EQ(AsDocument(outcome.opened[3])->displayName().ToUtf8(), Native("c.model"));
  // The hook is called for the missing file too, with flag 0 like the others.
  EXPECT_EQ(provider.flags, std::vector<int>({0, 0, 0}));

  // Only opened documents are recorded, and this vector counts from 0: record 1 is the document at
  // position 3 of the opened list.
  ASSERT_EQ(context.GetSessionRecords().size(), 2u);
  EXPECT_EQ(context.GetSessionRecords()[0].document.get(), outcome.opened[1].get());
  EXPECT_EQ(context.GetSessionRecords()[0].name.ToUtf8(), Windows("a.model"));
  EXPECT_EQ(context.GetSessionRecords()[1].document.get(), outcome.opened[3].get());
  EXPECT_EQ(context.GetSessionRecords()[1].name.ToUtf8(), Windows("c.model"));

  const std::vector<std::string> lines = BatchTrace.TakeBuffer();
  const std::vector<std::string> processing = {
      "LOG File:OpenDocuments Processing Object [1]",
      "LOG File:OpenDocuments Processing Object [2]",
      "LOG File:OpenDocuments Processing Object [3]",
  };
  EXPECT_EQ(Lines(lines, "LOG File:OpenDocuments"), processing);
  EXPECT_EQ(Lines(lines, "ERROR"), std::vector<std::string>({"ERROR File:OpenDocument-Fails"}));
  EXPECT_EQ(Lines(lines, "LEAVE File:OpenDocument: Open <"),
            std::vector<std::string>({"LEAVE File:OpenDocument: Open <" + Windows("a.model") + ">",
                                      "LEAVE File:OpenDocument: Open <" + Windows("c.model") + ">"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "LEAVE File:OpenDocuments returns [" + std::to_string(E_FAIL) + "]");
}

TEST_F(OpeningTest, ALaterSuccessDoesNotClearAnEarlierFailure) {
  WriteFile("b.model", "b");
  const Outcome outcome = OpenAll({"a.model", "b.model"});
  // The first id gives 78 and E_FAIL, the second gives 0, and the result for the list stays
  // E_FAIL.
  EXPECT_EQ(outcome.result, E_FAIL);
  ASSERT_EQ(outcome.numbers.Size(), 2);
  EXPECT_EQ(outcome.numbers[1], 78);
  EXPECT_EQ(outcome.numbers[2], 0);
}

TEST_F(OpeningTest, TheOutputProviderOfTheBatchOpensNothing) {
  WriteFile("a.model", "a");
  // The refusal depends on this name being equal to the provider's own name, "File".
  context.SetPLMBatchOutProviderName("File");
  const Outcome outcome = OpenAll({"a.model", "a.model", "a.model"});
  EXPECT_EQ(outcome.result, E_FAIL);
  // Unlike a failed open, a refusal adds no empty handle. Numbers and reports still have one entry
  // per id, so here positions in the opened list cannot be matched to ids.
  EXPECT_EQ(outcome.opened.Size(), 0);
  ASSERT_EQ(outcome.numbers.Size(), 3);
  ASSERT_EQ(outcome.reports.Size(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(outcome.numbers[i], 0);
    EXPECT_EQ(outcome.reports[i].ToUtf8(), "");
  }
  // The refusal comes before the hook, so no document is opened or recorded even though the file
  // exists.
  EXPECT_TRUE(provider.flags.empty());
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
  EXPECT_TRUE(context.GetSessionRecords().empty());
  const std::string refusal =
      "ERROR File:OpenDocument: \"File\" Provider is an Output Provider. Its trying to Open object which is "
      "not "
      "permitted";
  EXPECT_EQ(Lines(BatchTrace.TakeBuffer(), "ERROR"), std::vector<std::string>(3, refusal));

  // The refusal comes before the precondition on the object.
  VELListValVELBaseUnknown_var opened;
  int number = -1;
  VELUnicodeString report;
  EXPECT_EQ(provider.OpenDocument(nullptr, opened, number, report), E_FAIL);
  // The single operation leaves the caller's number alone when it refuses. The 0 seen above for
  // each id is therefore the value OpenDocuments holds when the refusal returns.
  EXPECT_EQ(number, -1);

  // Another output provider does not stop the open.
  context.SetPLMBatchOutProviderName("Other");
  EXPECT_EQ(OpenAll({"a.model"}).result, S_OK);
}

TEST_F(OpeningTest, APositiveCodeFromTheHookIsASuccessPassedOn) {
  WriteFile("a.model", "a");
  // The key has to be the Windows path, because that is the identifier text the hook looks up.
  provider.behaviour[Windows("a.model")] = Opens::PositiveCode;

  const Outcome outcome = OpenAll({"a.model"});
  EXPECT_EQ(outcome.result, S_OK);  // not a failure for the list
  ASSERT_EQ(outcome.numbers.Size(), 1);
  EXPECT_EQ(outcome.numbers[1], 0);
  EXPECT_EQ(outcome.reports[1].ToUtf8(), "");
  ASSERT_TRUE(outcome.opened[1]);
  EXPECT_EQ(AsDocument(outcome.opened[1])->GetLockCount(), 1);
  EXPECT_EQ(context.GetSessionRecords().size(), 1u);

  // On its own the operation hands the code back; the trace calls it a failure all the same.
  BatchTrace.TakeBuffer();
  // A second id object for the same file. It leads to the document that is already open, so the
  // lock count goes from 1 to 2 instead of a new document starting at 1.
  const VELBaseUnknown_var id = Id("a.model");
  VELListValVELBaseUnknown_var opened;
  int number = -1;
  VELUnicodeString report;
  EXPECT_EQ(provider.OpenDocument(id.get(), opened, number, report), S_FALSE);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(opened.Size(), 1);
  EXPECT_EQ(AsDocument(opened[1])->GetLockCount(), 2);  // the same document, locked again
  EXPECT_EQ(Lines(BatchTrace.TakeBuffer(), "ERROR"),
            std::vector<std::string>({"ERROR File:OpenDocument-Fails"}));
}

TEST_F(OpeningTest, ADocumentHandedBackByAFailedOpenLeavesTheSession) {
  WriteFile("a.model", "a");
  provider.behaviour[Windows("a.model")] = Opens::FailsWithDocument;
  const Outcome outcome = OpenAll({"a.model"});
  EXPECT_EQ(outcome.result, E_FAIL);
  EXPECT_EQ(outcome.numbers[1], 78);
  EXPECT_EQ(outcome.reports[1].ToUtf8(), Failure("a.model"));
  ASSERT_EQ(outcome.opened.Size(), 1);
  EXPECT_FALSE(outcome.opened[1]);
  // The hook did open the document before it reported failure, so an empty session shows that the
  // provider closed it again and did not just drop the pointer.
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
  EXPECT_TRUE(context.GetSessionRecords().empty());
}

TEST_F(OpeningTest, AHookThatRefusesAnExistingFileGivesTheFailureMessage) {
  WriteFile("a.model", "a");
  provider.behaviour[Windows("a.model")] = Opens::Fails;
  VELListValVELBaseUnknown_var opened;
  int number = -1;
  // The report starts with text in it to show that the message is appended and earlier text is
  // kept.
  VELUnicodeString report("earlier\n");
  const VELBaseUnknown_var id = Id("a.model");
  EXPECT_EQ(provider.OpenDocument(id.get(), opened, number, report), E_FAIL);
  EXPECT_EQ(number, 78);
  EXPECT_EQ(report.ToUtf8(), "earlier\n" + Failure("a.model"));
  ASSERT_EQ(opened.Size(), 1);
  EXPECT_FALSE(opened[1]);
}

TEST_F(OpeningTest, AnObjectThatIsNoDocumentIdFailsToOpen) {
  const VELBaseUnknown_var notAnId = VELBaseUnknown_var::Adopt(new VELBaseUnknown);
  ASSERT_TRUE(notAnId);
  VELListValVELBaseUnknown_var opened;
  int number = -1;
  VELUnicodeString report;
  EXPECT_EQ(provider.OpenDocument(notAnId.get(), opened, number, report), E_FAIL);
  EXPECT_EQ(number, 78);
  // An object that is not an id has no identifier to show, so the expected message 78 is rendered
  // with an empty name.
  const VELUnicodeString noName;
  EXPECT_EQ(report.ToUtf8(), read_errmsg(78, 1, &noName).ToUtf8());
  ASSERT_EQ(opened.Size(), 1);
  EXPECT_FALSE(opened[1]);
}

TEST_F(OpeningTest, WithoutABatchContextTheDocumentIsOpenedButNotRecorded) {
  WriteFile("a.model", "a");
  // Never bound to a context. OpenDocument accepts that and only skips the session record, whereas
  // OpenDocuments ends the process without a context, as the death test below checks.
  OpeningProvider unbound;
  const VELBaseUnknown_var id = Id("a.model");
  VELListValVELBaseUnknown_var opened;
  int number = -1;
  VELUnicodeString report;
  EXPECT_EQ(unbound.OpenDocument(id.get(), opened, number, report), S_OK);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(opened.Size(), 1);
  ASSERT_TRUE(opened[1]);
  EXPECT_EQ(AsDocument(opened[1])->GetLockCount(), 1);
  EXPECT_TRUE(context.GetSessionRecords().empty());
}

TEST_F(OpeningTest, TheDocumentEnvironmentIsTheFileEnvironment) {
  VELIDocEnvironment* environment = provider.GetDocEnvironment();
  ASSERT_NE(environment, nullptr);
  // GetDocEnvironment hands over a reference. Adopting it here releases it at the end of the test,
  // while the raw pointer stays usable until then.
  const VELBaseUnknown_var hold = VELBaseUnknown_var::Adopt(environment);
  EXPECT_EQ(environment->GetName().ToUtf8(), "File");
  EXPECT_EQ(BatchTrace.TakeBuffer(), std::vector<std::string>({"LOG File:GetDocEnvironement for File"}));
}

using OpeningDeathTest = OpeningTest;

// EXPECT_DEATH runs its statement in a child process, so the fixture's objects are unchanged from
// one check to the next. The expected text is a regular expression, which is why the parentheses
// of Size() are escaped.
TEST_F(OpeningDeathTest, PreconditionsEndTheProcess) {
  VELListValVELBaseUnknown_var none;
  VELListValVELBaseUnknown_var opened;
  VELRawCollint numbers;
  VELListValVELUnicodeString reports;
  EXPECT_DEATH(provider.OpenDocuments(none, opened, numbers, reports), "iListOfPLMIds.Size\\(\\)");

  VELListValVELBaseUnknown_var ids;
  // The file is never written: an id can be made for a path that does not exist, and the process
  // ends before anything is opened.
  ids.Append(Id("a.model"));
  EXPECT_DEATH(
      {
        OpeningProvider unbound;
        unbound.OpenDocuments(ids, opened, numbers, reports);
      },
      "_batchCtxt != NULL");

  VELListValVELBaseUnknown_var withEmptyEntry;
  // One empty handle makes the list size 1, so the check on the list passes and the check on the
  // single object is the one that ends the process.
  withEmptyEntry.Append(VELBaseUnknown_var());
  EXPECT_DEATH(provider.OpenDocuments(withEmptyEntry, opened, numbers, reports), "pObj != NULL");
}

}  // namespace
