// The provider as a component of the object modeler: the module file loaded at run time registers its
// tie, the host creates a provider by late type and interface name, the tie forwards to the implementation
// object and the last Release destroys both; the tie-creation function, the implementation's document
// hooks, the meta classes (also when many threads ask at once) and the marker export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "../src/PLMBatchProviderFileRegistration.h"
#include "../src/TIEVELIPLMBatchProviderPLMBatchProviderKORVA.h"
#include "PLMBatchProviderFileAdapter.h"
#include "ProviderObjectTestSupport.h"
#include "VELBaseUnknown_var.h"
#include "VELBatchContext.h"
#include "VELDictionary.h"
#include "VELDocumentServices.h"
#include "VELIDocEnvironment.h"
#include "VELIFileDescriptor.h"
#include "VELIPLMBatchProvider.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELMetaClass.h"
#include "VELTempDirTest.h"

namespace {

using providertest::AllocatorFailures;
using providertest::HookAccess;
using providertest::TraceCapture;
using providertest::Values;
using Lines = std::vector<std::string>;
using ProviderTie = TIEVELIPLMBatchProviderPLMBatchProviderKORVA;

// The host creates by this late type, not by the class name: the meta class test expects the class
// to be "PLMBatchProviderKORVA" and its late type to be this longer name. The two are not
// interchangeable in a lookup.
constexpr const char* kLateType = "PLMBatchProviderKORVALateType";
constexpr const char* kInterface = "VELIPLMBatchProvider";

// Compared as a whole vector, so an extra, missing or reordered line fails the test. The text has
// to match the trace strings exactly, blanks included ("File: ctor" on entry but "File:ctor" on
// leaving).
const Lines kCreationTrace = {"ENTER File: ctor de l'objet", "LEAVE File:ctor",
                              "LOG File:PLMBatchProviderKORVA Ctor"};
// The class's own line precedes the "~Dtor" line, the reverse of creation, as C++ runs a derived
// destructor before its base's.
const Lines kDestructionTrace = {"LOG File:~PLMBatchProviderKORVA Dtor", "LOG File:~Dtor"};

// A provider as the host gets it, holding the one reference the dictionary gave.
VELBaseUnknown_var CreateProvider() {
  // Adopt takes over the reference CreateInstance returned instead of adding one. With an extra
  // reference, dropping the handle would never bring the count to 0 and the provider would stay
  // alive.
  return VELBaseUnknown_var::Adopt(VELDictionary::CreateInstance(kLateType, kInterface));
}
// The cast is unchecked: the handle must be non-null and hold the tie that was created for
// kInterface, not the implementation object. The tests assert the handle first.
VELIPLMBatchProvider& AsProvider(const VELBaseUnknown_var& iHandle) {
  return *static_cast<VELIPLMBatchProvider*>(iHandle.get());
}
// Goes through the tie to the object behind it. The result is borrowed from the handle and dangles
// once the handle lets go of the last reference.
PLMBatchProviderFileAdapter& ImplOf(const VELBaseUnknown_var& iHandle) {
  return *static_cast<PLMBatchProviderFileAdapter*>(iHandle->GetImpl());
}

class RegistrationTest : public ::testing::Test {
 protected:
  // Loading comes before any creation because it is the load that registers the tie with the
  // dictionary. A fatal failure here makes gtest skip the test body, so no test runs against an
  // empty registration.
  void SetUp() override { ASSERT_TRUE(providertest::LoadProviderModule()); }
};

TEST_F(RegistrationTest, TheHostCreatesAProviderByLateTypeAndTheLastReleaseDestroysIt) {
  // The capture has to exist before the creation it is meant to see.
  TraceCapture trace;
  VELBaseUnknown* created = VELDictionary::CreateInstance(kLateType, kInterface);
  ASSERT_NE(created, nullptr);
  // Take also empties the capture, so the later checks see just the lines written since this one.
  EXPECT_EQ(trace.Take(), kCreationTrace);
  auto* provider = static_cast<VELIPLMBatchProvider*>(created);
  EXPECT_EQ(provider->GetPLMBatchProviderName().ToUtf8(), "File");

  VELBaseUnknown* impl = provider->GetImpl();
  // The tie and the implementation are two distinct objects. Were they one, the checks below would
  // say nothing about the implementation's own class.
  ASSERT_NE(impl, provider);
  EXPECT_STREQ(impl->IsA(), "PLMBatchProviderKORVA");
  EXPECT_TRUE(impl->IsAKindOf("PLMBatchProviderKORVA"));
  EXPECT_FALSE(impl->IsAKindOf("PLMBatchProviderAdapter"));  // its meta class has no base
  EXPECT_FALSE(impl->IsAKindOf(nullptr));
  EXPECT_EQ(impl->GetMetaObject(), provider->GetMetaObject()->GetImplementationMetaObject());

  // The implementation object answers for the interface through the tie it already has.
  void* asked = nullptr;
  // The successful query adds a reference on the tie, which brings the count from 1 to 2. GetImpl
  // above added none, or the two Release calls below would not return 1 and then 0.
  ASSERT_EQ(impl->QueryInterface(IID_VELIPLMBatchProvider, &asked), S_OK);
  EXPECT_EQ(asked, static_cast<void*>(provider));
  // Gives back the reference from QueryInterface. The empty trace that follows shows that neither
  // object was destroyed at a count of 1.
  EXPECT_EQ(provider->Release(), 1u);
  EXPECT_TRUE(trace.Take().empty());

  // The last reference goes here, and the tie takes the implementation with it. Neither provider,
  // impl nor asked may be used after this line.
  EXPECT_EQ(provider->Release(), 0u);
  EXPECT_EQ(trace.Take(), kDestructionTrace);
}

TEST_F(RegistrationTest, TheDictionaryListsTheLateTypeForTheInterface) {
  // The list is searched rather than compared as a whole, since other implementations of the
  // interface may be registered in the same process.
  const std::vector<std::string> lateTypes = VELDictionary::ListImplementations(kInterface);
  EXPECT_NE(std::find(lateTypes.begin(), lateTypes.end(), kLateType), lateTypes.end());
}

// With every allocation refused, an existing tie is still answered: the function allocates nothing.
TEST_F(RegistrationTest, AnExistingTieIsAnsweredWithoutAllocating) {
  // Made before the allocator starts to refuse, since creating a provider needs allocations of its
  // own.
  const VELBaseUnknown_var provider = CreateProvider();
  ASSERT_TRUE(provider);
  VELBaseUnknown* impl = provider->GetImpl();
  // Started after the creation, so the capture has no constructor lines in it and has to stay
  // empty to the end of the test.
  TraceCapture trace;
  VELBaseUnknown* fromImpl = nullptr;
  VELBaseUnknown* fromTie = nullptr;
  VELBaseUnknown* fresh = nullptr;
  {
    // Nothing is skipped and up to 1000 allocations fail, so a single allocation by either of the
    // first two calls would show up as a null result.
    AllocatorFailures everyAllocation(0, 1000);
    // The function accepts either side of the pair: the implementation object here, the tie itself
    // in the next call. Both have to lead to the existing tie.
    fromImpl = CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(impl, nullptr);
    fromTie = CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(provider, nullptr);
    // The counter-check: with no object given, a new tie has to be allocated, so a null result
    // proves that the refusal was in force during the two calls before.
    fresh = CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(nullptr, nullptr);
  }
  EXPECT_EQ(fromImpl, provider.get());
  EXPECT_EQ(fromTie, provider.get());
  EXPECT_EQ(fresh, nullptr);  // the allocator was refusing
  // One reference is held by the handle and one was added by each of the two successful calls: 1 +
  // 1 + 1 = 3. The refused call adds nothing.
  EXPECT_EQ(provider->GetRefCount(), 3u);
  // Guarded, so that a failed expectation above is reported as such and does not turn into a null
  // dereference.
  if (fromImpl) fromImpl->Release();
  if (fromTie) fromTie->Release();
  // No second provider was built or destroyed on the way, as either would have left constructor or
  // destructor lines.
  EXPECT_TRUE(trace.Take().empty());
}

// A refused allocation of the tie or of the provider gives no interface, no trace line and no leak.
TEST_F(RegistrationTest, AnAllocationFailureGivesNoInterface) {
  struct Case {
    const char* name;
    // How many allocations succeed before the one that fails. With 0 the first request, for the
    // tie, is refused; with 1 the tie gets its memory and the provider behind it does not, so a
    // half-made pair has to be given up.
    int successfulAllocations;
  };
  for (const Case& c : {Case{"the tie", 0}, Case{"the provider", 1}}) {
    SCOPED_TRACE(c.name);
    TraceCapture trace;
    VELBaseUnknown* created = nullptr;
    {
      AllocatorFailures refused(c.successfulAllocations);
      created = CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(nullptr, nullptr);
    }
    EXPECT_EQ(created, nullptr);
    // An empty trace means that the provider's constructor was not entered, since its first act is
    // to write an ENTER line.
    EXPECT_TRUE(trace.Take().empty());
    // Reached with an object only when the expectation above failed; releasing it keeps that
    // failure from leaking a provider into the next case.
    if (created) created->Release();
  }
}

// Each operation gives through the tie what the implementation's member gives: the same results, the
// same effects and the same trace lines.
TEST_F(RegistrationTest, TheTieForwardsEachOperationToTheImplementation) {
  // The same call in two forms, one on the interface and one on the implementation class. Each
  // returns its outcome as text, so that results of different types can share one table and one
  // comparison.
  struct Row {
    const char* name;
    std::function<std::string(VELIPLMBatchProvider&)> throughTie;
    std::function<std::string(PLMBatchProviderFileAdapter&)> direct;
  };
  // The call is a generic lambda, stored twice: its auto& parameter becomes the interface in
  // throughTie and the adapter in direct. Writing each call once guarantees that both sides run
  // the same code.
  const auto row = [](const char* iName, auto iCall) { return Row{iName, iCall, iCall}; };
  // The provider is handed a pointer to this context. It is declared before the provider, so it is
  // destroyed after it and the pointer stays valid for the provider's whole life.
  VELBatchContext context;
  context.SetWriteMode(2);
  context.SetPLMBatchProviderName("File");
  const Row rows[] = {
      row("GetPLMBatchProviderName", [](auto& p) { return p.GetPLMBatchProviderName().ToUtf8(); }),
      row("SetBatchContext(null)", [](auto& p) { return std::to_string(p.SetBatchContext(nullptr)); }),
      row("SetBatchContext", [&context](auto& p) { return std::to_string(p.SetBatchContext(&context)); }),
      row("IsConnected", [](auto& p) { return std::to_string(p.IsConnected()); }),
      row("GetConnectionParameters",
          [](auto& p) {
            // Starts as "x" so that the returned text shows whether the call replaced the content
            // or left it as it was.
            VELUnicodeString parameters = "x";
            return std::to_string(p.GetConnectionParameters(parameters)) + "[" + parameters.ToUtf8() + "]";
          }),
      row("ConnectwithParameters", [](auto& p) { return std::to_string(p.ConnectwithParameters("x")); }),
      row("SetParameterValue",
          [](auto& p) {
            // Built anew in each call, so the direct call does not start from a list the tie's
            // call has already been given.
            VELListValVELUnicodeString values = Values({"y", "n"});
            const int result = p.SetParameterValue("File_replace", values, nullptr);
            // The caller's list is its own: the tie and the member work on copies.
            return std::to_string(result) + "[" + values[1].ToUtf8() + "]";
          }),
      row("GetParameterValue",
          [](auto& p) { return providertest::Strings(p.GetParameterValue("File_replace", nullptr)).at(0); }),
      row("GetListOfTagParameter", [](auto& p) { return std::to_string(p.GetListOfTagParameter().Size()); }),
      row("GetListOfValuatedTags",
          [](auto& p) {
            std::string joined;
            // The tags are joined in the order given, each closed by a comma, so a different order
            // fails the comparison just as a missing tag does.
            for (const std::string& tag : providertest::Strings(p.GetListOfValuatedTags()))
              joined += tag + ",";
            return joined;
          }),
      row("BeforeExecute", [](auto& p) { return std::to_string(p.BeforeExecute(nullptr)); }),
      row("AfterExecute", [](auto& p) { return std::to_string(p.AfterExecute(nullptr)); }),
      row("LoadDico", [](auto& p) { return std::to_string(p.LoadDico()); }),
      row("GetDocEnvironment",
          [](auto& p) {
            // The environment comes with a reference the caller owns. The holder gives it back
            // when the lambda ends, after the name in the return expression has been read.
            VELIDocEnvironment* environment = p.GetDocEnvironment();
            const VELBaseUnknown_var holder = VELBaseUnknown_var::Adopt(environment);
            return environment ? environment->GetName().ToUtf8() : std::string("<null>");
          }),
      row("GetExtension",
          [](auto& p) {
            VELUnicodeString extension;
            int rc = 0;
            VELUnicodeString report;
            // The report is passed but stays out of the compared text; the result, the extension
            // and rc are what the two sides must agree on.
            const HRESULT result = p.GetExtension("C:\\dir\\part.model", extension, rc, &report);
            return std::to_string(result) + "[" + extension.ToUtf8() + "," + std::to_string(rc) + "]";
          }),
      row("SetProviderUI",
          [](auto& p) {
            p.SetProviderUI();
            return std::string(p.GetProviderUI() ? "UI" : "no UI");
          }),
  };

  // One provider serves the whole table, so rows build on each other: GetParameterValue reads the
  // "File_replace" that the row before it set. The direct call also runs on the state left by the
  // tie's call, so a new row must give the same answer when repeated.
  const VELBaseUnknown_var provider = CreateProvider();
  ASSERT_TRUE(provider);
  TraceCapture trace;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string throughTie = r.throughTie(AsProvider(provider));
    // Taken between the two calls, so that the lines of the tie's call are not mixed with those of
    // the direct one.
    const Lines tieTrace = trace.Take();
    const std::string direct = r.direct(ImplOf(provider));
    EXPECT_EQ(throughTie, direct);
    EXPECT_EQ(tieTrace, trace.Take());
  }
}

// The UI set up through the tie is the implementation's, initialised with the implementation object.
TEST_F(RegistrationTest, TheProviderUIIsTheImplementationsOwn) {
  PLMBatchProviderUITestState* ui = providertest::UITestState();
  ASSERT_NE(ui, nullptr);
  // The state is one object per process and may still hold what earlier tests recorded, such as
  // asked classes, which would break the exact comparison below.
  ui->Reset();
  ui->available = 1;
  {
    // Lives in its own block so that the provider is gone before the number of live UIs is
    // checked.
    const VELBaseUnknown_var provider = CreateProvider();
    ASSERT_TRUE(provider);
    AsProvider(provider).SetProviderUI();
    ASSERT_NE(AsProvider(provider).GetProviderUI(), nullptr);
    EXPECT_EQ(AsProvider(provider).GetProviderUI(), ImplOf(provider).GetProviderUI());
    // The UI is given the implementation object, not the tie through which the call came in.
    EXPECT_EQ(ui->lastProvider, provider->GetImpl());
    EXPECT_EQ(ui->lastName, "File");
    // Fatal on a mismatch, and it expects exactly one entry: a second request to the component for
    // the same UI would fail here.
    ASSERT_EQ(ui->askedClasses, Lines{"PLMBatchProviderFileComp"});
    EXPECT_EQ(ui->askedMetas.at(0), VELMetaClass::Find("PLMBatchProviderFileComp"));
  }
  // The provider owned its UI: destroying the provider has to release it, or the count would stay
  // at 1.
  EXPECT_EQ(ui->liveUIs.load(), 0);
  // An ASSERT that fails above returns before this line, so later users of the state should reset
  // it themselves, as this test does at its start.
  ui->Reset();
}

TEST_F(RegistrationTest, TheMetaClassesDescribeTheModulesClasses) {
  const VELMetaClass* tie = ProviderTie::MetaObject();
  ASSERT_NE(tie, nullptr);
  EXPECT_EQ(tie->GetTypeOfClass(), TypeOfClass_Tie);
  EXPECT_STREQ(tie->GetInterfaceName(), kInterface);
  EXPECT_EQ(tie->GetInterfaceMetaObject(), VELIPLMBatchProvider::MetaObject());

  const VELMetaClass* impl = tie->GetImplementationMetaObject();
  ASSERT_NE(impl, nullptr);
  // A pointer comparison: the lookup by name and the path through the tie must reach one and the
  // same meta object, not two with equal content.
  EXPECT_EQ(impl, VELMetaClass::Find("PLMBatchProviderKORVA"));
  EXPECT_STREQ(impl->GetClassName(), "PLMBatchProviderKORVA");
  EXPECT_EQ(impl->GetTypeOfClass(), TypeOfClass_Implementation);
  // This is why IsAKindOf answers false for the adapter class in the first test, although the C++
  // object is one.
  EXPECT_EQ(impl->GetBaseMetaObject(), nullptr);
  EXPECT_STREQ(impl->GetLateType(), kLateType);
  EXPECT_STREQ(impl->GetFramework(), "VELDataCompatibility");
  // The registered size has to agree with the class that ImplOf casts to.
  EXPECT_EQ(impl->GetInstanceSize(), sizeof(PLMBatchProviderFileAdapter));

  // The companion component's class exists once a provider has asked it for its UI.
  {
    // The provider is destroyed at the end of this block, yet the meta class it brought into being
    // must still be found afterwards.
    const VELBaseUnknown_var provider = CreateProvider();
    ASSERT_TRUE(provider);
    AsProvider(provider).SetProviderUI();
  }
  const VELMetaClass* fileComp = VELMetaClass::Find("PLMBatchProviderFileComp");
  ASSERT_NE(fileComp, nullptr);
  EXPECT_EQ(fileComp->GetTypeOfClass(), TypeOfClass_Component);
  // Unlike the implementation's meta class, this one does have a base.
  EXPECT_EQ(fileComp->GetBaseMetaObject(), VELBaseUnknown::MetaObject());
  EXPECT_STREQ(fileComp->GetLateType(), "VELNull");
  EXPECT_STREQ(fileComp->GetFramework(), "VELDataCompatibility");
  EXPECT_EQ(fileComp->GetInstanceSize(), sizeof(VELBaseUnknown));
}

TEST_F(RegistrationTest, TheMarkerExportAnswersOne) {
  using Marker = int();
  // The loader yields an untyped address, so nothing checks the signature: it has to be kept in
  // step with the exported function by hand.
  auto* marker = reinterpret_cast<Marker*>(providertest::ModuleSymbol(
      PROVIDER_MODULE_FILE, "HALVERN_TECHNIK_QEX2_INTERNAL_PLMBatchProviderFileImpl"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 1);
  // Called a second time to show that the answer does not depend on it being the first call.
  EXPECT_EQ(marker(), 1);
}

// The document hooks of the implementation object, reached through its table.
class ImplementationHooksTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    // The temporary directory is prepared first, and TearDown undoes the steps in the opposite
    // order.
    VELTempDirTest::SetUp();
    ASSERT_TRUE(providertest::LoadProviderModule());
    _provider = CreateProvider();
    ASSERT_TRUE(_provider);
  }
  void TearDown() override {
    // Assigning an empty handle drops the provider now rather than when the fixture is destroyed.
    // Documents the tests opened are closed next, and the directory that holds their files goes
    // last. gtest runs TearDown even when SetUp failed, so the handle may already be empty.
    _provider = VELBaseUnknown_var();
    VELDocumentServices::CloseAll();
    VELTempDirTest::TearDown();
  }
  PLMBatchProviderFileAdapter& Impl() { return ImplOf(_provider); }

 private:
  VELBaseUnknown_var _provider;
};

// A descriptor whose answer the test chooses, recording the mode it is asked for.
class ScriptedDescriptor : public VELIFileDescriptor {
 public:
  // Instances are placed on the stack by the test, so the hook must not hold on to one after it
  // returns.
  ScriptedDescriptor(HRESULT iAnswer, VELLibStatus iStatus) : _answer(iAnswer), _status(iStatus) {}
  VELUnicodeString GetPath() const override { return "C:\\scripted.model"; }
  HRESULT GetAccessRight(int iMode, VELLibStatus& oStatus) override {
    askedMode = iMode;
    // The status is written even when the answer is a failure, which lets the test see whether the
    // hook passes it on in that case too.
    oStatus = _status;
    return _answer;
  }
  // Stays -1 until the descriptor is asked, a value none of the cases uses as a mode.
  int askedMode = -1;

 private:
  HRESULT _answer;
  VELLibStatus _status;
};

TEST_F(ImplementationHooksTest, TheAccessRightIsTheDescriptorsOwnAnswer) {
  VELLibStatus status = 5;
  // Without a descriptor the hook fails and leaves the caller's status alone: it was 5 and has to
  // be 5 afterwards.
  EXPECT_EQ(HookAccess::AccessRight(Impl(), nullptr, 4, status), E_FAIL);
  EXPECT_EQ(status, 5);

  struct Case {
    HRESULT answer;
    VELLibStatus status;
    int mode;
  };
  // The cases pair success, S_FALSE and failures with both statuses and several modes, so a hook
  // that normalised any of them would be caught. The last answer is a failure other than E_FAIL;
  // its cast is needed because the unsigned literal does not fit a signed HRESULT in a braced
  // list.
  const Case cases[] = {
      {S_OK, 0, 4}, {S_OK, 1, 4}, {S_FALSE, 0, 2}, {E_FAIL, 1, 4}, {static_cast<HRESULT>(0x80070005u), 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedDescriptor descriptor(c.answer, c.status);
    // No case uses 9, so a status the hook failed to write cannot pass for the expected one.
    status = 9;
    EXPECT_EQ(HookAccess::AccessRight(Impl(), &descriptor, c.mode, status), c.answer);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(descriptor.askedMode, c.mode);
  }

  // A real file's descriptor: the hook answers what the descriptor answers.
  WriteFile("readable.model", "content");
  VELIFileDescriptor* real = nullptr;
  ASSERT_EQ(VELxPDMInternalDescriptor::CreateFileDescriptor(providertest::U(Windows("readable.model")), real),
            S_OK);
  // Takes over the new descriptor's reference, so it is released even if a later check fails.
  const VELBaseUnknown_var holder = VELBaseUnknown_var::Adopt(real);
  // Both statuses start from the same 9, so the comparison holds whether or not the descriptor
  // writes one.
  VELLibStatus expectedStatus = 9;
  const HRESULT expected = real->GetAccessRight(4, expectedStatus);
  status = 9;
  EXPECT_EQ(HookAccess::AccessRight(Impl(), real, 4, status), expected);
  EXPECT_EQ(status, expectedStatus);
}

TEST_F(ImplementationHooksTest, OpeningIsTheDocumentServicesOwnAnswer) {
  WriteFile("part.model", "content");
  VELBaseUnknown_var environment = VELBaseUnknown_var::Adopt(VELDocEnvManager::GetEnvironment("File"));
  ASSERT_TRUE(environment);
  // The result code of the lookup is not looked at: the id starts as null, and the ASSERTs on the
  // two handles below catch an id that was not made.
  const auto idOf = [&](const std::string& iRelative) {
    VELIDocId* id = nullptr;
    static_cast<VELIDocEnvironment*>(environment.get())
        ->GetDocIdFromIdentifier(providertest::U(Windows(iRelative)), "", id);
    return VELBaseUnknown_var::Adopt(id);
  };
  const VELBaseUnknown_var present = idOf("part.model");
  // An id can be made for a file that does not exist; the failure belongs to the opening, which is
  // what the third case covers.
  const VELBaseUnknown_var missing = idOf("missing.model");
  ASSERT_TRUE(present);
  ASSERT_TRUE(missing);

  struct Case {
    const char* name;
    // Borrowed from the present and missing handles, which have to outlive the table.
    VELIDocId* id;
    unsigned char flag;
  };
  const Case cases[] = {
      {"a readable file", static_cast<VELIDocId*>(present.get()), 0},
      {"a readable file, another flag", static_cast<VELIDocId*>(present.get()), 1},
      {"a missing file", static_cast<VELIDocId*>(missing.get()), 0},
      {"no id", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VELDocument* expectedDocument = nullptr;
    // The service is asked directly first, and its answer is the yardstick, so the test fixes no
    // result codes of its own.
    const HRESULT expected = VELDocumentServices::Open(c.id, expectedDocument, c.flag);
    // A non-null filler that is never dereferenced. The direct call started from null, so a hook
    // that left its output untouched on failure would show up as a difference.
    VELDocument* document = reinterpret_cast<VELDocument*>(&environment);
    EXPECT_EQ(HookAccess::Open(Impl(), c.id, document, c.flag), expected);
    // For a readable file this also relies on a second opening giving back the same document
    // object as the first.
    EXPECT_EQ(document, expectedDocument);
  }
}

// In a fresh process, where no meta class of the module exists yet, many threads ask at once for each of
// them: through the tie's exported MetaObject, through the tie-creation function and through the host's
// path (loading the module, creating by late type), and each provider asks its file component for its UI.
int RaceForMetaClasses() {
  constexpr int kThreads = 24;
  // Sized up front so that each thread writes its own element without a lock and nothing is moved
  // while they run.
  std::vector<const VELMetaClass*> tieMetas(kThreads), implMetas(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread waits here until the 24th has arrived, so that the first requests fall as
      // close together as possible.
      start.arrive_and_wait();
      VELBaseUnknown_var provider;
      // The remainder spreads the 24 threads evenly, 8 on each path: thread 6 asks the tie's
      // class, 7 the creation function and 8 the host's path.
      switch (i % 3) {
        case 0:
          tieMetas[i] = ProviderTie::MetaObject();
          implMetas[i] = tieMetas[i]->GetImplementationMetaObject();
          // Leaves the thread's function, not just the switch: this path has no provider to ask.
          return;
        case 1:
          provider =
              VELBaseUnknown_var::Adopt(CreateTIEVELIPLMBatchProviderPLMBatchProviderKORVA(nullptr, nullptr));
          break;
        default:
          // A thread that gives up here leaves its two entries null, and the comparison after the
          // join counts that as a failure.
          if (FAILED(VELModuleLoader::Load(PROVIDER_MODULE_FILE))) return;
          provider = CreateProvider();
          break;
      }
      if (!provider) return;
      tieMetas[i] = provider->GetMetaObject();
      implMetas[i] = provider->GetImpl()->GetMetaObject();
      // Makes the threads that have a provider race for the file component's meta class as well.
      // The provider is then released on its own thread.
      AsProvider(provider).SetProviderUI();
    });
  }
  // The entries may be read only after the joins, which also make the threads' writes visible
  // here.
  for (std::thread& thread : threads) thread.join();

  int failures = 0;
  // Looked up after the race, so these are the registered objects against which each thread's
  // pointers are compared.
  const VELMetaClass* tie = VELMetaClass::Find("TIEVELIPLMBatchProviderPLMBatchProviderKORVA");
  const VELMetaClass* impl = VELMetaClass::Find("PLMBatchProviderKORVA");
  // Counted separately, because null entries would otherwise match a class that was never
  // registered.
  if (tie == nullptr || impl == nullptr) ++failures;
  for (int i = 0; i < kThreads; ++i) {
    if (tieMetas[i] != tie || implMetas[i] != impl) ++failures;
  }

  // The file component's meta class, as a provider's component answers it to the dictionary.
  PLMBatchProviderUITestState* ui = providertest::UITestState();
  if (ui == nullptr) return 1;
  {
    const VELBaseUnknown_var provider = CreateProvider();
    if (!provider) return 1;
    AsProvider(provider).SetProviderUI();
  }
  // The state's lists are guarded by its own mutex. One entry is expected, from the single
  // provider just created, as the state was not asked for before the threads had ended.
  std::lock_guard lock(ui->mutex);
  if (ui->askedMetas.size() != 1 || ui->askedMetas[0] != VELMetaClass::Find("PLMBatchProviderFileComp")) {
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

TEST(RegistrationDeathTest, ThreadsAskingAtOnceForAMetaClassAllGetTheSameOne) {
  // With this style gtest starts the test program again for the child instead of merely forking
  // it. A forked child would inherit the meta classes that earlier tests created, and there would
  // be nothing left to race for.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RaceForMetaClasses()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
