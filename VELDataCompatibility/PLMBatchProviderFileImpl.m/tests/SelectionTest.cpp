// Selection of documents from identifier strings on real files: what the batch context selects, names for
// the report and is notified of; and the mapping between identifier strings and document ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PLMBatchErrorServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "TraceCapture.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELErrorManager.h"
#include "VELIDocEnvironment.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELTempDirTest.h"
#include "VELTrace.h"

namespace {

// A folder whose files become no document id: a drive the map lacks on Linux; a network share on Windows,
// where every letter is a drive of the system's.
#if defined(_WIN32)
const std::string kNoIdFolder = "\\\\server\\share\\";
#else
const std::string kNoIdFolder = "Q:\\unmapped\\";
#endif

// A provider UI that counts the selections it is told of.
class CountingUI : public VELIPLMBatchProviderUI {
 public:
  // The scenario loop sets this back to zero before each selection, so the count it checks belongs
  // to one call.
  int selectionStarts = 0;
  HRESULT InitProviderUI(VELBatchContext*, VELUnicodeString&, VELBaseUnknown*) override { return S_OK; }
  HRESULT NotifySelectionStart() override {
    ++selectionStarts;
    return S_OK;
  }
};

// A provider holding the counting UI, as SetProviderUI would leave it: one reference, dropped here.
class SelectingProvider : public PLMBatchProviderFileAdapter {
 public:
  // The fixture keeps the reference it got from new and releases it itself, so the UI stays alive
  // for its counter to be read whatever the provider does.
  explicit SelectingProvider(CountingUI* iUI) {
    iUI->AddRef();
    _providerUI = iUI;
  }
  // The base destructor runs after this body, so the member is nulled to keep the released pointer
  // from being seen there.
  ~SelectingProvider() override {
    if (_providerUI != nullptr) _providerUI->Release();
    _providerUI = nullptr;
  }
};

// Expected texts are read from the message catalog instead of being spelled out here, so a change
// of wording in the catalog does not break the tests. The single parameter is passed as an array
// of one.
VELUnicodeString Catalog(const char* iKey, const std::string& iParameter) {
  const VELUnicodeString parameter(iParameter);
  return read_catalog(VELString(iKey), VELString("VELErrorReporter_PLMBATCH"), &parameter, 1);
}

// The list counts from 1 to Size(). As a vector it can be compared in one go, order included, and
// a failing comparison prints its contents.
std::vector<std::string> Strings(const VELListValVELUnicodeString& iList) {
  std::vector<std::string> result;
  for (int i = 1; i <= iList.Size(); ++i) result.push_back(iList[i].ToUtf8());
  return result;
}

// Fixture with one provider bound to one batch context. The context is a member, so it outlives
// the provider, which TearDown releases before the members are destroyed.
class SelectionTest : public VELTempDirTest {
 protected:
  // Declared first, so it is constructed before the other members and destroyed after them.
  TraceCapture trace;  // the trace goes to its buffer for the whole test
  void SetUp() override {
    VELTempDirTest::SetUp();
    ui = new CountingUI;
    ASSERT_NE(ui, nullptr);
    provider = new SelectingProvider(ui);
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(provider->SetBatchContext(&context), S_OK);
    environment = VELBaseUnknown_var::Adopt(VELDocEnvManager::GetEnvironment("File"));
    ASSERT_TRUE(environment);
    // The count includes the reference just adopted, which is still held when TearDown compares.
    environmentReferences = environment->GetRefCount();
    trace.Take();  // the lines of the set-up are not the test's
  }
  // googletest runs this even when an assertion in SetUp failed, hence the null checks. The count
  // is compared while the provider is still alive and before the fixture gives up its own
  // reference; released earlier, that reference would make the count one too low.
  void TearDown() override {
    // Every operation gave back the reference it took on the environment.
    if (environment) {
      EXPECT_EQ(environment->GetRefCount(), environmentReferences);
    }
    environment = VELBaseUnknown_var();
    if (provider != nullptr) provider->Release();
    if (ui != nullptr) ui->Release();
    VELTempDirTest::TearDown();
  }

  static std::vector<std::string> Warnings(const std::vector<std::string>& iLines) {
    std::vector<std::string> warnings;
    for (const std::string& line : iLines) {
      // With a start position of 0, rfind can match at the beginning of the line and nowhere else,
      // so a line that merely contains the word further on is left out.
      if (line.rfind("WARNING ", 0) == 0) warnings.push_back(line);
    }
    return warnings;
  }

  VELBatchContext context;
  CountingUI* ui = nullptr;
  SelectingProvider* provider = nullptr;
  VELBaseUnknown_var environment;
  unsigned long environmentReferences = 0;
};

// What one identifier of a scenario names.
enum class Names {
  File,        // an existing file, given in Windows form
  NativeFile,  // an existing file, given the native way
  Missing,     // no file there
  NoId,        // a path on a drive that is not mapped: its id stands for nothing
};

struct Scenario {
  const char* label;
  std::vector<Names> identifiers;
  const char* notification;  // nullptr: none
  // For the warning this is missing/given, for the fatal notification the number given. An
  // identifier without id still counts as given: one of those and two missing make "2/3".
  std::string mainParameter;
};

// Each scenario builds its expectations while it builds the identifier list, runs one selection on
// a fresh context, then compares the selection, the report names, the trace and the notification.
TEST_F(SelectionTest, EveryConvertibleIdentifierIsSelectedAndTheMissingOnesAreNotified) {
  const Scenario scenarios[] = {
      {"empty list", {}, nullptr, ""},
      {"five with two missing",
       {Names::File, Names::Missing, Names::NativeFile, Names::Missing, Names::File},
       "ObjectsNotRetrieved",
       "2/5"},
      {"three all missing", {Names::Missing, Names::Missing, Names::Missing}, "NoObjectsRetrieved", "3"},
      {"one without id and two missing",
       {Names::Missing, Names::NoId, Names::Missing},
       "ObjectsNotRetrieved",
       "2/3"},
      {"none converting", {Names::NoId, Names::NoId}, nullptr, ""},
      {"all retrieved", {Names::File, Names::NativeFile}, nullptr, ""},
  };
  // Not reset between scenarios, because they share one temporary folder: a file written for one
  // scenario must not make a Missing name of a later one exist.
  int index = 0;
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.label);
    // A new context per scenario, so that selections, notifications and return codes do not add up
    // across the table.
    VELBatchContext batch;
    ASSERT_EQ(provider->SetBatchContext(&batch), S_OK);
    ui->selectionStarts = 0;
    // Drops the lines traced so far, so that the warnings compared below come from the selection
    // alone.
    BatchTrace.TakeBuffer();

    VELListValVELUnicodeString identifiers;
    std::vector<std::string> selected;      // converted identifiers, in order
    std::vector<std::string> reportNames;   // per selected identifier, "" when none
    std::vector<std::string> notRetrieved;  // converted identifiers
    int noIds = 0;
    for (const Names kind : s.identifiers) {
      const std::string name = "doc" + std::to_string(index++) + ".model";
      if (kind == Names::File || kind == Names::NativeFile) WriteFile(name, "content");
      // Such an identifier goes into the list but not into the expected selection; its trace is
      // one warning.
      if (kind == Names::NoId) {
        identifiers.Append(VELUnicodeString(kNoIdFolder + name));
        ++noIds;
        continue;
      }
      identifiers.Append(VELUnicodeString(kind == Names::NativeFile ? Native(name) : Windows(name)));
      // The expected form is the Windows one even when the identifier was given the native way.
      selected.push_back(Windows(name));
      // A report name is expected just for a missing file; a retrieved document has an empty one.
      reportNames.push_back(kind == Names::Missing ? name : "");
      if (kind == Names::Missing) notRetrieved.push_back(Windows(name));
    }
    const VELListValVELUnicodeString given = identifiers;

    EXPECT_EQ(provider->SelectObjectsFromXML(identifiers, nullptr), S_OK);
    EXPECT_EQ(Strings(identifiers), Strings(given));  // the host's list is the host's
    // One notification per call, even for an empty list or when nothing converts.
    EXPECT_EQ(ui->selectionStarts, 1);

    // A fatal assertion, as the loop below indexes the selection by the expected size.
    ASSERT_EQ(batch.GetSelection().size(), selected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
      const VELSelectedObject& object = batch.GetSelection()[i];
      EXPECT_EQ(object.identifier.ToUtf8(), selected[i]);
      EXPECT_EQ(object.kind.ToUtf8(), "FlatQueryResult");
      EXPECT_EQ(object.extra.ToUtf8(), "");
      EXPECT_EQ(batch.GetObjectReportName(object.object.get()).ToUtf8(), reportNames[i]);
    }
    // The same line repeated noIds times. With noIds at 0 the vector is empty, so a missing file
    // must leave no warning in the trace.
    const std::vector<std::string> skipped(
        noIds, "WARNING File:SelectObjectsFromXML-Conversion InternalName->DocId Null");
    EXPECT_EQ(Warnings(BatchTrace.TakeBuffer()), skipped);

    const VELErrorManager& manager = *batch.GetErrorManager();
    // Nothing is missing in these scenarios: the list is empty, nothing converts or all files
    // exist. Then there is neither a notification nor a return code.
    if (s.notification == nullptr) {
      EXPECT_EQ(manager.Count(), 0);
      EXPECT_EQ(batch.HasReturnCode(), 0);
      continue;
    }
    ASSERT_EQ(manager.Count(), 1);
    const VELNotification& notification = manager.Get(1);
    EXPECT_EQ(notification.name.ToUtf8(), s.notification);
    // Fatal requires that all given identifiers are missing files. One without id and two missing
    // retrieve nothing either, yet give the warning.
    const bool fatal = std::string(s.notification) == "NoObjectsRetrieved";
    std::vector<std::string> texts = {Catalog(fatal ? "Fatal_PLMBATCH_NoObjectsRetrieved.LongHelp1"
                                                    : "Warning_PLMBATCH_ObjectsNotRetrieved.LongHelp1",
                                              s.mainParameter)
                                          .ToUtf8()};
    // Entries of the fatal notification carry no label, just the break and the identifier.
    const std::string label =
        fatal ? ""
              : read_catalog(VELString("Warning_PLMBATCH_ObjectsNotRetrieved.ObjectXMLIdentifier"),
                             VELString("VELErrorReporter_PLMBATCH"), nullptr, 0)
                    .ToUtf8();
    // One entry per missing file, in the order given: "2/5" yields three texts, the main one and
    // those of the second and fourth identifiers.
    for (const std::string& identifier : notRetrieved) texts.push_back("<BR>" + label + identifier);
    EXPECT_EQ(Strings(notification.texts), texts);
    // Kinds and extras run parallel to the texts, so their lengths must agree.
    EXPECT_EQ(Strings(notification.kinds), std::vector<std::string>(texts.size(), "LongHelp"));
    EXPECT_EQ(Strings(notification.extras), std::vector<std::string>(texts.size(), ""));
    EXPECT_EQ(notification.code, fatal ? VELNotificationCode_Fatal : VELNotificationCode_Warning);
    EXPECT_EQ(batch.HasReturnCode(), 1);
    EXPECT_EQ(batch.GetReturnCode(), notification.code);
    EXPECT_EQ(batch.GetReturnMessage().ToUtf8(), manager.GetLastHTMLMessage().ToUtf8());
  }
  // The last scenario's context is gone by now; the provider goes back to the fixture's, which
  // lives until after TearDown.
  ASSERT_EQ(provider->SetBatchContext(&context), S_OK);
}

// The return code comes with the notification, so without a manager it stays unset although the
// file is missing.
TEST_F(SelectionTest, WithoutAnErrorManagerMissingFilesAreSelectedAndNamedButNotNotified) {
  context.SetErrorManager(nullptr);
  VELListValVELUnicodeString identifiers;
  identifiers.Append(VELUnicodeString(Windows("gone.model")));
  EXPECT_EQ(provider->SelectObjectsFromXML(identifiers, nullptr), S_OK);
  ASSERT_EQ(context.GetSelection().size(), 1u);
  EXPECT_EQ(context.GetObjectReportName(context.GetSelection()[0].object.get()).ToUtf8(), "gone.model");
  EXPECT_EQ(context.HasReturnCode(), 0);
}

TEST_F(SelectionTest, AMarkupLikeFileNameIsTextInTheReturnMessage) {
  WriteFile("here.model", "content");
  VELListValVELUnicodeString identifiers;
  identifiers.Append(VELUnicodeString(Windows("here.model")));
  // This file is never written, which matters on Windows, where a file name cannot contain < or >.
  // The existing one beside it makes the outcome a warning instead of a fatal notification.
  identifiers.Append(VELUnicodeString(Windows("a<BR>b&c.model")));
  EXPECT_EQ(provider->SelectObjectsFromXML(identifiers, nullptr), S_OK);
  const std::string html = context.GetReturnMessage().ToUtf8();
  // Markup: the break after the name and the one before the entry; the name's own is text.
  EXPECT_NE(html.find("a&lt;BR&gt;b&amp;c.model"), std::string::npos) << html;
  // The escaped name holds no literal <BR>, so it adds nothing here; unescaped it would bring the
  // count to 3.
  std::size_t breaks = 0;
  for (std::size_t at = html.find("<BR>"); at != std::string::npos; at = html.find("<BR>", at + 1)) ++breaks;
  EXPECT_EQ(breaks, 2u) << html;
}

// The folders differ, so the collision is on the file name alone. The second identifier shows that
// a name without a rival is kept as it is.
TEST_F(SelectionTest, AReportNameThatAnotherDocumentOfTheBatchBearsIsMadeUnique) {
  // The report name is no document's own name: one listed file of that name is enough to collide.
  context.AddDoc(VELUnicodeString(Windows("elsewhere/gone.model")));
  VELListValVELUnicodeString identifiers;
  identifiers.Append(VELUnicodeString(Windows("gone.model")));
  identifiers.Append(VELUnicodeString(Windows("alone.model")));
  EXPECT_EQ(provider->SelectObjectsFromXML(identifiers, nullptr), S_OK);
  ASSERT_EQ(context.GetSelection().size(), 2u);
  const std::string renamed = context.GetObjectReportName(context.GetSelection()[0].object.get()).ToUtf8();
  // stem + "_" + a number from the module-wide counter + extension
  ASSERT_GT(renamed.size(), 11u) << renamed;
  // "gone_" takes 5 characters and ".model" 6, together 11: for gone_7.model, of 12, this is
  // substr(5, 1), "7". The length check above keeps the subtraction from wrapping. The value is
  // not compared, since the counter is shared across the module.
  const std::string number = renamed.substr(5, renamed.size() - 11);
  EXPECT_EQ(renamed.substr(0, 5), "gone_") << renamed;
  EXPECT_EQ(renamed.substr(renamed.size() - 6), ".model") << renamed;
  EXPECT_TRUE(!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) << renamed;
  EXPECT_EQ(context.GetObjectReportName(context.GetSelection()[1].object.get()).ToUtf8(), "alone.model");
}

// The selected identifier is in Windows form with its folder, while the report name drops the
// folder.
TEST_F(SelectionTest, ANativeIdentifierOfAMissingFileIsReportedUnderItsFileName) {
  VELListValVELUnicodeString identifiers;
  identifiers.Append(VELUnicodeString(Native("sub/gone.model")));
  EXPECT_EQ(provider->SelectObjectsFromXML(identifiers, nullptr), S_OK);
  ASSERT_EQ(context.GetSelection().size(), 1u);
  EXPECT_EQ(context.GetSelection()[0].identifier.ToUtf8(), Windows("sub/gone.model"));
  EXPECT_EQ(context.GetObjectReportName(context.GetSelection()[0].object.get()).ToUtf8(), "gone.model");

  EXPECT_EQ(provider->DefineObjectReportPath(context.GetSelection()[0].object.get()), S_OK);
  PLMBatchProviderFileAdapter unbound;
  // The object is the one that just succeeded, so the missing batch context alone causes the
  // failure. Here that is a return code, whereas SelectObjectsFromXML ends the process.
  EXPECT_EQ(unbound.DefineObjectReportPath(context.GetSelection()[0].object.get()), E_FAIL);
}

// A bad identifier between two good ones is skipped with a warning: the call still returns S_OK
// and the two objects keep their order.
TEST_F(SelectionTest, IdentifiersBecomeDocumentIdsForTheCaller) {
  const struct {
    const char* label;
    std::string second;
    std::string warning;
  } cases[] = {
      {"empty identifier", "", "WARNING File:GetObjectfromXML <> KO - No DocId "},
      {"no file path", kNoIdFolder + "b.model",
       "WARNING File:GetObjectfromXML <" + kNoIdFolder + "b.model> KO - DocId NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VELListValVELUnicodeString identifiers;
    identifiers.Append(VELUnicodeString(Windows("a.model")));  // no file: the disk is not looked at
    identifiers.Append(VELUnicodeString(c.second));
    identifiers.Append(VELUnicodeString(Native("c.model")));
    VELListPtrVELBaseUnknown objects;
    BatchTrace.TakeBuffer();

    EXPECT_EQ(provider->GetObjectfromXML(identifiers, objects), S_OK);
    ASSERT_EQ(objects.Size(), 2);
    std::vector<std::string> texts;
    for (int i = 1; i <= objects.Size(); ++i) {
      // Takes over the list's reference and releases it at the end of the pass, after the object
      // has been used.
      const VELBaseUnknown_var held = VELBaseUnknown_var::Adopt(objects[i]);  // the caller's reference
      VELUnicodeString xml;
      EXPECT_EQ(provider->GetXMLforObject(objects[i], xml), S_OK);
      texts.push_back(xml.ToUtf8());
    }
    // Unlike the identifiers of a selection, the string comes back in the form it was given, so
    // the native one stays native.
    const std::vector<std::string> expectedTexts = {Windows("a.model"), Native("c.model")};
    EXPECT_EQ(texts, expectedTexts);
    const std::vector<std::string> lines = BatchTrace.TakeBuffer();
    const std::vector<std::string> expectedWarnings = {c.warning};
    EXPECT_EQ(Warnings(lines), expectedWarnings);
    // Other lines may surround this one, so it is searched for instead of comparing the whole
    // trace.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "LOG File:GetObjectfromXML <" + Windows("a.model") + "> OK"),
        lines.end());
    // Conversion hands objects to the caller and leaves the batch's selection alone.
    EXPECT_EQ(context.GetSelection().size(), 0u);
  }
}

// The UI serves as an object that is no document. The string starts as "stale" to show that a
// failing call empties it instead of leaving it untouched.
TEST_F(SelectionTest, AnObjectThatIsNoDocumentHasNoIdentifierString) {
  VELUnicodeString xml("stale");
  EXPECT_EQ(provider->GetXMLforObject(ui, xml), E_FAIL);
  EXPECT_EQ(xml.ToUtf8(), "");
  const std::vector<std::string> expected = {"WARNING File:GetXMLforObject null xml string"};
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);
}

using SelectionDeathTest = SelectionTest;

// Each statement runs in a child process, so the fixture's objects survive here. The second
// argument is a pattern sought in the child's error output, so its spacing must match the
// assertion text. The lists are empty: the context is checked even with nothing to convert.
TEST_F(SelectionDeathTest, PreconditionsEndTheProcess) {
  VELListValVELUnicodeString identifiers;
  VELListPtrVELBaseUnknown objects;
  VELUnicodeString xml;
  EXPECT_DEATH(
      {
        PLMBatchProviderFileAdapter unbound;
        unbound.SelectObjectsFromXML(identifiers, nullptr);
      },
      "_batchCtxt!=NULL");
  EXPECT_DEATH(
      {
        PLMBatchProviderFileAdapter unbound;
        unbound.GetObjectfromXML(identifiers, objects);
      },
      "_batchCtxt!=NULL");
  EXPECT_DEATH(provider->GetXMLforObject(nullptr, xml), "ipUnk != NULL");
}

}  // namespace
