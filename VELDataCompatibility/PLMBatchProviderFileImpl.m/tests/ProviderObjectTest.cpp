// The provider as an object: its initial state and the trace of its life, the binding to a batch context
// and the default target directory, the reset of its configuration, the set-up of its UI (with the UI
// test module), its copies, its small operations and the hooks of the exported class.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileTestAccess.h"
#include "ProviderObjectTestSupport.h"
#include "VELBaseUnknown_var.h"
#include "VELBatchContext.h"
#include "VELIPLMBatchProviderUI.h"

namespace {

using providertest::AllocatorFailures;
using providertest::HookAccess;
using providertest::kStringSettingTags;
using providertest::TagValue;
using providertest::TraceCapture;
using providertest::Values;
using Lines = std::vector<std::string>;

// Matches a whole line anywhere in the trace, for checks where other lines may be traced as well.
// Elsewhere the complete trace is compared, which also proves that nothing else was written.
bool Contains(const Lines& iLines, const std::string& iLine) {
  return std::find(iLines.begin(), iLines.end(), iLine) != iLines.end();
}

// The key has a space on each side of the word, inside the backslashes. The lookup is exact, so
// the same word without the spaces finds no mapping.
constexpr const char* kDefaultKey = "\\ DEFAULT \\";

// The provider lives in an inner block while the capture lives outside it, so the line of the
// destructor can still be taken after the block ends.
TEST(ProviderObjectTest, ANewProviderHasItsInitialStateAndTracesItsLife) {
  TraceCapture trace;
  {
    PLMBatchProviderFileAdapter provider;
    EXPECT_EQ(trace.Take(), (Lines{"ENTER File: ctor de l'objet", "LEAVE File:ctor"}));
    EXPECT_EQ(provider.GetPLMBatchProviderName().ToUtf8(), "File");
    EXPECT_EQ(provider.IsActivateSaveOptions(), 0);
    EXPECT_EQ(provider.GetProviderUI(), nullptr);
    for (const auto& row : kStringSettingTags) EXPECT_EQ(TagValue(provider, row.tag), row.initial) << row.tag;
    EXPECT_EQ(provider.GetParameterValue("Directory_mapping", nullptr).Size(), 0);
    // Drops whatever the reads above have traced, so that only the destructor's line is left to
    // compare.
    trace.Take();
  }
  EXPECT_EQ(trace.Take(), Lines{"LOG File:~Dtor"});
}

// The binding cannot be read back, so it is observed through the trace of setting a tag: a warning
// when there is no context, the line of the owner step when there is one.
TEST(ProviderObjectTest, ANullBatchContextIsRefusedSilentlyAndKeepsTheEarlierBinding) {
  PLMBatchProviderFileAdapter provider;
  TraceCapture trace;
  EXPECT_EQ(provider.SetBatchContext(nullptr), E_FAIL);
  EXPECT_TRUE(trace.Take().empty());
  // Still unbound: setting a tag warns about the missing context.
  provider.SetParameterValue("Date_Start", Values({"x"}), nullptr);
  EXPECT_TRUE(Contains(
      trace.Take(),
      "WARNING File Provider Batch Context is Null - File_replace tag may not be written correctly"));

  VELBatchContext context;
  // With owner 1 a tag goes through the step that traces "setParameter intern QZ tag", and that
  // line later proves that the refused null left this context bound.
  context.SetBatchOwner(1);
  ASSERT_EQ(provider.SetBatchContext(&context), S_OK);
  EXPECT_EQ(trace.Take(), Lines{"LOG File:SetBatchContext"});
  EXPECT_EQ(provider.SetBatchContext(nullptr), E_FAIL);
  EXPECT_TRUE(trace.Take().empty());
  // Still bound to the context of owner 1: the tag goes through its owner step.
  provider.SetParameterValue("Date_Start", Values({"y"}), nullptr);
  EXPECT_TRUE(Contains(trace.Take(), "LOG File-VELPLMBatch:setParameter intern QZ tag <Date_Start>"));
}

// The default target directory comes from the context's "\ DEFAULT \" mapping only while it is empty.
TEST(ProviderObjectTest, TheDefaultTargetDirectoryIsTakenFromTheContextOnlyWhileEmpty) {
  struct Case {
    const char* name;
    const char* presetByTag;  // null: the tag is not set before binding
    const char* firstKey;     // null: the first context has no mapping directory
    const char* firstDir;
    const char* afterFirst;
    const char* afterSecond;  // the second context maps "\ DEFAULT \" to E:\Next
  };
  // In the second row the first context fills the directory with D:\Ctx, so the second binding
  // finds it filled and E:\Next is ignored. In the third row the first context maps the key to an
  // empty string, the directory stays empty, and the second binding takes E:\Next.
  const Case cases[] = {
      {"the tag set before binding wins", "C:\\Mine", kDefaultKey, "D:\\Ctx", "C:\\Mine", "C:\\Mine"},
      {"the first binding fills it for good", nullptr, kDefaultKey, "D:\\Ctx", "D:\\Ctx", "D:\\Ctx"},
      {"an empty mapping is stored and asked again", nullptr, kDefaultKey, "", "", "E:\\Next"},
      {"no mapping at all is asked again", nullptr, nullptr, nullptr, "", "E:\\Next"},
      {"only the exact key counts", nullptr, "\\DEFAULT\\", "D:\\Ctx", "", "E:\\Next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PLMBatchProviderFileAdapter provider;
    // Has to come before the first binding, because binding is what fills an empty directory.
    if (c.presetByTag) provider.SetParameterValue("Default_TargetDir", Values({c.presetByTag}), nullptr);
    VELBatchContext first;
    if (c.firstKey) first.SetMappingDirectory(c.firstKey, c.firstDir);
    VELBatchContext second;
    second.SetMappingDirectory(kDefaultKey, "E:\\Next");

    ASSERT_EQ(provider.SetBatchContext(&first), S_OK);
    EXPECT_EQ(TagValue(provider, "Default_TargetDir"), c.afterFirst);
    ASSERT_EQ(provider.SetBatchContext(&second), S_OK);
    EXPECT_EQ(TagValue(provider, "Default_TargetDir"), c.afterSecond);
  }
}

// "ResetAll" covers exactly the sixteen configurable tags and the selection snapshot of a bound context.
TEST(ProviderObjectTest, ResetAllRestoresTheSixteenTagsAndEmptiesTheSelection) {
  // Runs once with the context bound and once without: the tags must be reset either way, but the
  // selection can only be reached through a bound context.
  for (const bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "bound" : "not bound");
    VELBatchContext context;
    const VELBaseUnknown_var first = VELBaseUnknown_var::Adopt(new VELBaseUnknown);
    const VELBaseUnknown_var second = VELBaseUnknown_var::Adopt(new VELBaseUnknown);
    context.AddSelectedObject(first, "C:\\a.model", "FlatQueryResult", "");
    context.AddSelectedObject(second, "C:\\b.model", "FlatQueryResult", "");

    PLMBatchProviderFileAdapter provider;
    if (bound) {
      ASSERT_EQ(provider.SetBatchContext(&context), S_OK);
    }
    for (const auto& row : kStringSettingTags)
      provider.SetParameterValue(row.tag, Values({row.set}), nullptr);
    provider.SetParameterValue("Directory_mapping", Values({"IN=C:\\src OUT=D:\\dst RES=x"}), nullptr);
    provider.SetParameterValue("File_ActivateSaveOptions", Values({"Yes"}), nullptr);

    PLMBatchProviderFileAdapterTestAccess::ResetAll(provider);

    for (const auto& row : kStringSettingTags) {
      // Rows marked reset must return to their initial value. The others must still give what was
      // set, compared with readBack because a tag may read back differently from the value
      // written.
      EXPECT_EQ(TagValue(provider, row.tag), row.reset ? row.initial : row.readBack) << row.tag;
    }
    EXPECT_EQ(provider.GetOutputMappingDir().Size(), 0);
    // The save option was switched on above and is not among the settings that ResetAll restores,
    // so it stays 1.
    EXPECT_EQ(provider.IsActivateSaveOptions(), 1);
    // The two selected objects are gone when the context was bound, and both are still there when
    // the provider never knew the context.
    EXPECT_EQ(context.GetSelection().size(), bound ? 0u : 2u);
  }
}

TEST(ProviderObjectTest, ConnectionAndExecutionOperationsAnswerZeroAndTraceTheirLine) {
  struct Case {
    const char* name;
    std::function<HRESULT(PLMBatchProviderFileAdapter&)> call;
    Lines trace;
  };
  const Case cases[] = {
      {"IsConnected",
       [](PLMBatchProviderFileAdapter& p) { return p.IsConnected(); },
       {"LOG File:IsConnected=OK ... always connected"}},
      {"ConnectwithParameters",
       [](PLMBatchProviderFileAdapter& p) { return p.ConnectwithParameters("server=plm1"); },
       {"LOG File:ConnectwithParameters=OK ... with empty parameters"}},
      {"BeforeExecute",
       [](PLMBatchProviderFileAdapter& p) { return p.BeforeExecute(nullptr); },
       {"LOG File:BeforeExecute-no treatment"}},
      {"AfterExecute",
       [](PLMBatchProviderFileAdapter& p) { return p.AfterExecute(nullptr); },
       {"LOG File:AfterExecute-no treatment"}},
      {"LoadDico", [](PLMBatchProviderFileAdapter& p) { return p.LoadDico(); }, {}},
  };
  PLMBatchProviderFileAdapter provider;
  // Starts after the provider is built, so the constructor's lines are not part of the first
  // case's trace.
  TraceCapture trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(provider), S_OK);
    // Take also empties the buffer, so each case sees only its own lines. The empty list for
    // LoadDico means that it must trace nothing at all.
    EXPECT_EQ(trace.Take(), c.trace);
  }
}

TEST(ProviderObjectTest, GetConnectionParametersOverwritesTheOutStringWithEmpty) {
  PLMBatchProviderFileAdapter provider;
  TraceCapture trace;
  // Filled beforehand, so that an operation which merely left the string alone would be noticed.
  VELUnicodeString parameters = "server=plm1;user=me";
  EXPECT_EQ(provider.GetConnectionParameters(parameters), S_OK);
  EXPECT_EQ(parameters.ToUtf8(), "");
  EXPECT_EQ(trace.Take(), Lines{"LOG File:GetConnectionParameters=OK ... with empty prameters"});
}

TEST(ProviderObjectTest, TheHooksOfTheExportedClassAreNotImplementedAndTouchNothing) {
  PLMBatchProviderFileAdapter provider;
  // A non-null marker that is only compared and never dereferenced. If the hook wrote to its out
  // parameter, even a null, the comparison below would fail. The status value 7 serves the same
  // purpose.
  VELDocument* const sentinel = reinterpret_cast<VELDocument*>(&provider);
  VELDocument* document = sentinel;
  EXPECT_EQ(HookAccess::Open(provider, nullptr, document, 0), E_NOTIMPL);
  EXPECT_EQ(document, sentinel);
  VELLibStatus status = 7;
  EXPECT_EQ(HookAccess::AccessRight(provider, nullptr, 4, status), E_NOTIMPL);
  EXPECT_EQ(status, 7);
}

// With the UI test module: a UI answers for the provider's companion component while a test switches it on.
class ProviderUITest : public ::testing::Test {
 protected:
  // The state belongs to the UI module and outlives a single test, so its counters and its switch
  // are reset before and after each one.
  void SetUp() override {
    _ui = providertest::UITestState();
    ASSERT_NE(_ui, nullptr);
    _ui->Reset();
  }
  void TearDown() override {
    // gtest calls TearDown even when an ASSERT in SetUp has failed, so the state may still be null
    // here.
    if (!_ui) return;
    // Providers are locals of the test body and are already destroyed at this point, so a UI that
    // is still alive means a reference was not released.
    EXPECT_EQ(_ui->liveUIs.load(), 0) << "a UI outlived its providers";
    _ui->Reset();
  }
  PLMBatchProviderUITestState& UI() { return *_ui; }

 private:
  PLMBatchProviderUITestState* _ui = nullptr;
};

TEST_F(ProviderUITest, AFoundUIIsInitialisedOnceAndQueriedNoMore) {
  UI().available = 1;
  VELBatchContext context;
  {
    PLMBatchProviderFileAdapter provider;
    provider.SetBatchContext(&context);
    provider.SetProviderUI();
    VELIPLMBatchProviderUI* ui = provider.GetProviderUI();
    ASSERT_NE(ui, nullptr);
    provider.SetProviderUI();
    EXPECT_EQ(provider.GetProviderUI(), ui);

    // SetProviderUI was called twice, but the second call found a UI already held and neither
    // queried nor initialised again.
    EXPECT_EQ(UI().queries.load(), 1);
    EXPECT_EQ(UI().inits.load(), 1);
    EXPECT_EQ(UI().lastContext, &context);
    EXPECT_EQ(UI().lastName, "File");
    EXPECT_EQ(UI().lastProvider, static_cast<VELBaseUnknown*>(&provider));
    EXPECT_EQ(UI().askedClasses, Lines{"PLMBatchProviderFileComp"});
    // The provider holds exactly one reference on its UI.
    EXPECT_EQ(ui->GetRefCount(), 1u);
    EXPECT_EQ(UI().liveUIs.load(), 1);
  }
  EXPECT_EQ(UI().liveUIs.load(), 0);
}

TEST_F(ProviderUITest, WithoutAUIEveryCallQueriesAgainUntilOneIsFound) {
  PLMBatchProviderFileAdapter provider;  // not bound: the UI gets no context
  for (int call = 1; call <= 3; ++call) {
    provider.SetProviderUI();
    EXPECT_EQ(provider.GetProviderUI(), nullptr);
    // A query that finds nothing is not remembered, so the count rises by one with each call. The
    // fourth query, once a UI is available, is the one that succeeds.
    EXPECT_EQ(UI().queries.load(), call);
  }
  EXPECT_EQ(UI().inits.load(), 0);

  UI().available = 1;
  provider.SetProviderUI();
  EXPECT_NE(provider.GetProviderUI(), nullptr);
  EXPECT_EQ(UI().queries.load(), 4);
  EXPECT_EQ(UI().inits.load(), 1);
  EXPECT_EQ(UI().lastContext, nullptr);
}

TEST_F(ProviderUITest, WithoutAFileComponentTheProviderWorksWithoutUI) {
  UI().available = 1;
  TraceCapture trace;
  // The optional lets the provider be constructed while the allocation failure is in force, yet be
  // used and destroyed after that has ended.
  std::optional<PLMBatchProviderFileAdapter> provider;
  {
    AllocatorFailures fileComponent(0);
    provider.emplace();
  }
  EXPECT_EQ(trace.Take(), (Lines{"ENTER File: ctor de l'objet", "LEAVE File:ctor"}));
  provider->SetProviderUI();
  EXPECT_EQ(provider->GetProviderUI(), nullptr);
  // A UI is available, but without the file component there is nothing to ask, so the provider
  // gives up before any query.
  EXPECT_EQ(UI().queries.load(), 0);
  EXPECT_EQ(provider->GetPLMBatchProviderName().ToUtf8(), "File");
  provider.reset();
  EXPECT_EQ(trace.Take(), Lines{"LOG File:~Dtor"});
}

// A copy shares the file component: asked for its UI, it finds the UI already on that component. It holds
// no UI it did not take, and either object may go first.
TEST_F(ProviderUITest, ACopySharesTheFileComponentAndHoldsOnlyTheUIItTook) {
  for (const bool copyGoesFirst : {true, false}) {
    SCOPED_TRACE(copyGoesFirst ? "copy destroyed first" : "original destroyed first");
    // Both rounds expect the same absolute counts, such as two initialisations, so the counters
    // start again from zero. The switch is set afterwards because the reset would clear it.
    UI().Reset();
    UI().available = 1;
    std::optional<PLMBatchProviderFileAdapter> original(std::in_place);
    original->SetParameterValue("Rename_scope", Values({"Yes"}), nullptr);
    original->SetParameterValue("Directory_mapping", Values({"IN=C:\\a OUT=D:\\b RES=1"}), nullptr);
    original->SetParameterValue("File_ActivateSaveOptions", Values({"Y"}), nullptr);
    original->SetProviderUI();
    VELIPLMBatchProviderUI* ui = original->GetProviderUI();
    ASSERT_NE(ui, nullptr);

    std::optional<PLMBatchProviderFileAdapter> copy(std::in_place, *original);
    // The settings are copied but the UI pointer is not: the copy has none until it asks for it
    // itself.
    EXPECT_EQ(copy->GetProviderUI(), nullptr);
    EXPECT_EQ(TagValue(*copy, "Rename_scope"), "Yes");
    EXPECT_EQ(copy->GetOutputMappingDir().Size(), 1);
    EXPECT_EQ(copy->IsActivateSaveOptions(), 1);
    copy->SetProviderUI();
    EXPECT_EQ(copy->GetProviderUI(), ui);
    // The copy finds the UI that already exists and initialises it again, now with itself as the
    // provider. That makes two initialisations but still only one live UI.
    EXPECT_EQ(UI().inits.load(), 2);
    EXPECT_EQ(UI().lastProvider, static_cast<VELBaseUnknown*>(&*copy));
    EXPECT_EQ(UI().liveUIs.load(), 1);

    // References to the two optionals let the same steps run in both orders of destruction.
    std::optional<PLMBatchProviderFileAdapter>& firstGone = copyGoesFirst ? copy : original;
    std::optional<PLMBatchProviderFileAdapter>& survivor = copyGoesFirst ? original : copy;
    firstGone.reset();
    ASSERT_EQ(survivor->GetProviderUI(), ui);
    // The call goes through the pointer after one holder is gone, so it relies on the reference
    // the survivor took. The UI must disappear only when the survivor does.
    EXPECT_EQ(ui->NotifySelectionStart(), S_OK);  // still alive
    EXPECT_EQ(UI().liveUIs.load(), 1);
    survivor.reset();
    EXPECT_EQ(UI().liveUIs.load(), 0);
  }
}

TEST_F(ProviderUITest, AssignmentCopiesTheSettingsSharesTheFileComponentAndKeepsTheOwnUI) {
  UI().available = 1;
  PLMBatchProviderFileAdapter withUI;
  withUI.SetProviderUI();
  VELIPLMBatchProviderUI* ownUI = withUI.GetProviderUI();
  ASSERT_NE(ownUI, nullptr);

  PLMBatchProviderFileAdapter source;
  source.SetParameterValue("KeepFileTree", Values({"Yes"}), nullptr);
  source.SetParameterValue("Directory_mapping",
                           Values({"IN=C:\\a OUT=D:\\b RES=1", "IN=C:\\c OUT=D:\\d RES=2"}), nullptr);
  PLMBatchProviderFileAdapter withoutUI;

  // The target already holds a UI. Assignment replaces its settings and its file component, but it
  // keeps the UI it had taken before.
  withUI = source;
  withoutUI = source;
  PLMBatchProviderFileAdapter& alias = withoutUI;
  withoutUI = alias;  // assigning an object to itself keeps its component

  // For withoutUI these checks run after the assignment to itself, so they also show that its two
  // mappings were neither lost nor doubled.
  for (PLMBatchProviderFileAdapter* target : {&withUI, &withoutUI}) {
    EXPECT_EQ(TagValue(*target, "KeepFileTree"), "Yes");
    EXPECT_EQ(target->GetOutputMappingDir().Size(), 2);
  }
  EXPECT_EQ(withUI.GetProviderUI(), ownUI);
  // The assigned object asks the source's component, and finds the UI the source takes there.
  source.SetProviderUI();
  withoutUI.SetProviderUI();
  ASSERT_NE(source.GetProviderUI(), nullptr);
  EXPECT_EQ(withoutUI.GetProviderUI(), source.GetProviderUI());
  EXPECT_NE(source.GetProviderUI(), ownUI);
  // One is the UI that withUI took before the assignment, the other is shared by source and
  // withoutUI.
  EXPECT_EQ(UI().liveUIs.load(), 2);
}

}  // namespace
