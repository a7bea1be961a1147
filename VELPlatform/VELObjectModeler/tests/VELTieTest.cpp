// Ties as the host and modules meet them: creation through the dictionary, forwarding, reference counts,
// reuse of an existing tie, extensions, conditions, allocator failures and concurrent use.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "VELBaseUnknown_var.h"
#include "VELComponentAllocator.h"
#include "VELDictionary.h"
#include "VELOMTestModule.h"

namespace {

// Exercises ties from the caller's side: each test obtains a tie, calls through it, then checks
// reference counts and the module's live-object counters. CreateGreeter goes through the
// dictionary and makes a new implementation, while GreeterOf queries an object that already
// exists. Both hand back a raw pointer holding one reference, which the test must release, because
// the later counts are exact. The counters and the allocator's failure plan are shared by the
// whole process, so an object or plan left over would disturb what follows.
constexpr const char* kGreeterTieClass = "TIEVELITestGreeterVELOMTestGreeterImpl";

VELITestGreeter* CreateGreeter() {
  void* created = nullptr;
  if (FAILED(VELDictionary::CreateInstance(kGreeterLateType, IID_VELITestGreeter, &created))) return nullptr;
  return static_cast<VELITestGreeter*>(created);
}

// Null means the query failed; oResult then tells a missing interface (E_NOINTERFACE) from failed
// memory (E_OUTOFMEMORY).
VELITestGreeter* GreeterOf(VELBaseUnknown* iComponent, HRESULT* oResult = nullptr) {
  void* found = nullptr;
  const HRESULT result = iComponent->QueryInterface(IID_VELITestGreeter, &found);
  if (oResult) *oResult = result;
  return static_cast<VELITestGreeter*>(found);
}

// Makes the component allocator fail once, after iSkip successful allocations, for the life of the guard.
struct AllocatorFailure {
  // With iSkip 1 the next allocation succeeds and the one after it answers null; with iSkip 0 the
  // very next one does.
  explicit AllocatorFailure(int iSkip) { VELComponentAllocatorFailAfter(iSkip, 1); }
  // A count of 0 clears the plan, so a failure that was never reached cannot hit a later
  // allocation.
  ~AllocatorFailure() { VELComponentAllocatorFailAfter(0, 0); }
  // A copy's destructor would clear the plan while the first guard is still in scope.
  AllocatorFailure(const AllocatorFailure&) = delete;
  AllocatorFailure& operator=(const AllocatorFailure&) = delete;
};

using TieTest = TestModuleTest;

TEST_F(TieTest, CreatesByLateTypeAndByInterfaceNameAndForwards) {
  struct Case {
    const char* how;
    VELITestGreeter* (*create)();
  };
  const Case cases[] = {
      {"by interface identifier", [] { return CreateGreeter(); }},
      {"by interface name",
       [] {
         // This overload gives no result code, so a failure shows only as a null pointer.
         return static_cast<VELITestGreeter*>(
             VELDictionary::CreateInstance(kGreeterLateType, "VELITestGreeter"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    VELITestGreeter* greeter = c.create();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet("Ada"), "Hello, Ada");
    EXPECT_STREQ(greeter->IsA(), kGreeterTieClass);
    EXPECT_TRUE(greeter->IsAKindOf("VELITestGreeter"));
    VELBaseUnknown* impl = greeter->GetImpl();
    ASSERT_NE(impl, greeter);
    EXPECT_STREQ(impl->IsA(), kGreeterImplClass);
    EXPECT_TRUE(impl->IsAKindOf("VELBaseUnknown"));
    // GetImpl added no reference: the tie and the implementation still count 1 each.
    EXPECT_EQ(greeter->GetRefCount(), 1u);
    EXPECT_EQ(impl->GetRefCount(), 1u);  // the tie's reference
    EXPECT_EQ(Counters().liveTies, 1);
    EXPECT_EQ(Counters().liveImplementations, 1);
    // The last reference goes here, taking the implementation with it; the live counts of 1 in the
    // next case depend on that.
    EXPECT_EQ(greeter->Release(), 0u);
  }
}

TEST_F(TieTest, CreationFailsClearlyForUnknownTypesAndInterfaces) {
  // Starts as a non-null value, so the null check below proves that the failing call cleared it.
  void* created = &created;
  EXPECT_EQ(VELDictionary::CreateInstance("NoSuchLateType", IID_VELITestGreeter, &created), E_NOINTERFACE);
  EXPECT_EQ(created, nullptr);
  created = &created;
  EXPECT_EQ(VELDictionary::CreateInstance(kGreeterLateType, VELGUIDFromName("VELINoSuchInterface"), &created),
            E_NOINTERFACE);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(VELDictionary::CreateInstance(kGreeterLateType, IID_VELITestGreeter, nullptr), E_INVALIDARG);
  EXPECT_EQ(VELDictionary::CreateInstance(kGreeterLateType, "VELINoSuchInterface"), nullptr);
  EXPECT_EQ(VELDictionary::CreateInstance(kGreeterLateType, kGreeterImplClass), nullptr);  // not an interface
  EXPECT_EQ(VELDictionary::CreateInstance(nullptr, "VELITestGreeter"), nullptr);
}

TEST_F(TieTest, ListsTheLateTypesThatImplementAnInterface) {
  // Compares the whole list, so a second late type registered for this interface would fail here
  // as well.
  EXPECT_EQ(VELDictionary::ListImplementations("VELITestGreeter"),
            std::vector<std::string>{kGreeterLateType});
  EXPECT_TRUE(VELDictionary::ListImplementations("VELINoSuchInterface").empty());
  EXPECT_TRUE(VELDictionary::ListImplementations(nullptr).empty());
}

TEST_F(TieTest, LastReleaseOfTheTieDeletesTieAndImplementation) {
  VELITestGreeter* greeter = CreateGreeter();
  ASSERT_NE(greeter, nullptr);
  EXPECT_EQ(greeter->AddRef(), 2u);
  EXPECT_EQ(greeter->Release(), 1u);
  EXPECT_EQ(Counters().liveTies, 1);
  EXPECT_EQ(Counters().liveImplementations, 1);

  // A reference held on the implementation keeps it alive past its tie; a new query gives a new tie.
  VELBaseUnknown_var impl(greeter->GetImpl());
  // Deletes the tie only. The greeter pointer is dangling from here on, while impl still holds the
  // implementation.
  EXPECT_EQ(greeter->Release(), 0u);
  EXPECT_EQ(Counters().liveTies, 0);
  EXPECT_EQ(Counters().liveImplementations, 1);
  // Counts ties made instead of comparing pointers, since a new tie may be given the address of
  // the deleted one.
  const int made = Counters().tiesMade;
  VELITestGreeter* second = GreeterOf(impl);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Counters().tiesMade, made + 1);
  EXPECT_EQ(second->Greet("Bo"), "Hello, Bo");
  EXPECT_EQ(second->Release(), 0u);
  // Gives up the last reference, which deletes the implementation.
  impl = nullptr;
  EXPECT_EQ(Counters().liveImplementations, 0);
}

TEST_F(TieTest, AnExistingTieIsFoundAgainNotAllocated) {
  VELITestGreeter* greeter = CreateGreeter();
  ASSERT_NE(greeter, nullptr);
  // Borrowed, not counted: valid only while greeter holds the implementation.
  VELBaseUnknown* impl = greeter->GetImpl();
  const int made = Counters().tiesMade;
  const VELTieCreateFunction create = VELDictionary::Find(impl->GetMetaObject(), IID_VELITestGreeter);
  ASSERT_NE(create, nullptr);

  struct Case {
    const char* how;
    VELBaseUnknown* found;
  };
  // The queries and calls run while the array is built, so all five references are already taken
  // when the count is checked below.
  const Case cases[] = {
      {"query by identifier on the implementation", GreeterOf(impl)},
      {"query by name on the implementation", impl->QueryInterface("VELITestGreeter")},
      {"creation function on the implementation", create(impl, nullptr)},
      {"creation function on the tie itself", create(greeter, nullptr)},
      {"Tie_Link on the implementation", qzy::internal::Tie_Link(impl, nullptr, IID_VELITestGreeter)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.found, greeter);
  }
  EXPECT_EQ(Counters().tiesMade, made);
  // One reference from the creation plus one for each of the five cases: 6.
  EXPECT_EQ(greeter->GetRefCount(), 1u + std::size(cases));
  // Gives the five references back, so that the final Release can reach 0.
  for (const Case& c : cases) c.found->Release();

  EXPECT_EQ(qzy::internal::Tie_Link(nullptr, nullptr, IID_VELITestGreeter), nullptr);
  EXPECT_EQ(qzy::internal::Tie_Link(impl, nullptr, VELGUIDFromName("VELINoSuchInterface")), nullptr);
  EXPECT_EQ(greeter->Release(), 0u);
}

TEST_F(TieTest, TieAnswersItsInterfacesAndStandsForItsImplementation) {
  VELITestGreeter* greeter = CreateGreeter();
  VELITestGreeter* other = CreateGreeter();
  ASSERT_NE(greeter, nullptr);
  ASSERT_NE(other, nullptr);
  VELBaseUnknown* impl = greeter->GetImpl();

  // Asking the tie for the base interface gives the tie itself, not the implementation behind it.
  for (const VELIID* iid : {&IID_VELBaseUnknown, &IID_VELITestGreeter}) {
    void* found = nullptr;
    EXPECT_EQ(greeter->QueryInterface(*iid, &found), S_OK);
    EXPECT_EQ(found, greeter);
    greeter->Release();
  }
  void* found = &found;
  EXPECT_EQ(greeter->QueryInterface(VELGUIDFromName("VELINoSuchInterface"), &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(greeter->QueryInterface(IID_VELITestGreeter, nullptr), E_INVALIDARG);
  EXPECT_EQ(greeter->QueryInterface("VELINoSuchInterface"), nullptr);
  // Both successful queries were released and the failed ones took no reference, so only the
  // creation's remains.
  EXPECT_EQ(greeter->GetRefCount(), 1u);

  EXPECT_EQ(impl->GetImpl(), impl);
  EXPECT_TRUE(greeter->IsEqual(impl));
  EXPECT_TRUE(impl->IsEqual(greeter));
  // Both ties come from the same late type, so equality means the same implementation object, not
  // the same class.
  EXPECT_FALSE(greeter->IsEqual(other));
  EXPECT_FALSE(greeter->IsEqual(nullptr));
  EXPECT_FALSE(greeter->IsNull());
  other->Release();
  greeter->Release();
}

TEST_F(TieTest, ExtensionLivesWithItsTieAndKeepsTheComponentAlive) {
  // The second round shows that an extension registered for a class is also found for its
  // subclass.
  for (const bool derived : {false, true}) {
    SCOPED_TRACE(derived ? "subclass of the extended class" : "extended class");
    VELBaseUnknown* component = NewComponent(derived);
    ASSERT_NE(component, nullptr);
    HRESULT result = E_FAIL;
    VELITestGreeter* greeter = GreeterOf(component, &result);
    ASSERT_EQ(result, S_OK);
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet("Cy"), "Extended hello, Cy");
    EXPECT_EQ(Counters().liveExtensions, 1);
    EXPECT_EQ(component->GetRefCount(), 2u);  // the caller's and the tie's
    // Here the object behind the tie is the extension, not the component, yet the tie and the
    // component still compare equal.
    EXPECT_STREQ(greeter->GetImpl()->IsA(), kGreeterExtensionClass);
    EXPECT_TRUE(greeter->IsEqual(component));
    EXPECT_TRUE(component->IsEqual(greeter));

    VELITestGreeter* again = GreeterOf(component);
    EXPECT_EQ(again, greeter);
    again->Release();

    // The caller lets the component go: the tie still holds it.
    EXPECT_EQ(component->Release(), 1u);
    EXPECT_EQ(Counters().liveComponents, 1);
    EXPECT_EQ(greeter->Greet("Di"), "Extended hello, Di");

    // Deletes the tie and its extension and gives back the last reference on the component, which
    // goes too; component must not be used after this.
    EXPECT_EQ(greeter->Release(), 0u);
    EXPECT_EQ(Counters().liveExtensions, 0);
    EXPECT_EQ(Counters().liveComponents, 0);
  }
}

// A component of the tests' own, extended by the module's extension when the dictionary's condition allows.
class ConditionalComponent : public VELBaseUnknown {
 public:
  // Read at each evaluation of the condition, so a change takes effect on the next query without a
  // new registration.
  bool answers = false;
  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static const VELMetaClass* const meta = qzy::internal::fct_RetrieveMetaObject(
        "VELOMTestConditionalComponent", TypeOfClass_Component, VELBaseUnknown::MetaObject(), "",
        "VELOMTests", sizeof(ConditionalComponent));
    return meta;
  }
  // The cast is unchecked: this condition may be registered only for ConditionalComponent or a
  // class derived from it.
  static int Answers(VELBaseUnknown* iComponent) {
    return static_cast<ConditionalComponent*>(iComponent)->answers ? 1 : 0;
  }
};

TEST_F(TieTest, ConditionDecidesWhetherAnEntryApplies) {
  // Takes the creation function already registered for the plain component, to register it again
  // for this class.
  const VELTieCreateFunction extend =
      VELDictionary::Find(VELMetaClass::Find(kPlainComponentClass), IID_VELITestGreeter);
  ASSERT_NE(extend, nullptr);
  const VELMetaClass* greeterMeta = VELITestGreeter::MetaObject();
  const VELMetaClass* componentMeta = ConditionalComponent::MetaObject();
  // Registered once per process (the test may be repeated); a second registration of the pair is refused.
  static const bool registered =
      VELFillDictionary::Register(componentMeta, greeterMeta, extend, &ConditionalComponent::Answers, 1);
  EXPECT_TRUE(registered);
  EXPECT_FALSE(VELFillDictionary::Register(componentMeta, greeterMeta, extend, nullptr, 1));  // known pair
  EXPECT_FALSE(VELFillDictionary::Register(nullptr, greeterMeta, extend, nullptr, 1));
  EXPECT_FALSE(
      VELFillDictionary::Register(componentMeta, componentMeta, extend, nullptr, 1));  // no interface
  EXPECT_FALSE(VELFillDictionary::Register(componentMeta, greeterMeta, nullptr, nullptr, 1));

  // Adopt takes over the reference the new object starts with instead of adding one, so the count
  // is back to 1 at the end.
  VELBaseUnknown_var holder = VELBaseUnknown_var::Adopt(new ConditionalComponent);
  auto* component = static_cast<ConditionalComponent*>(holder.get());
  HRESULT result = S_OK;
  // A condition that answers 0 looks to the caller just like a missing entry.
  EXPECT_EQ(GreeterOf(component, &result), nullptr);
  EXPECT_EQ(result, E_NOINTERFACE);

  component->answers = true;
  // The earlier refusal is not remembered: the same component now gets its tie.
  VELITestGreeter* greeter = GreeterOf(component, &result);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(greeter->Greet("Ed"), "Extended hello, Ed");
  greeter->Release();
  EXPECT_EQ(component->GetRefCount(), 1u);
}

TEST_F(TieTest, AllocatorFailureGivesNullAndLeavesNothing) {
  struct Case {
    const char* what;
    int skip;
  };
  // The tie is allocated before the implementation, so skip 0 fails the tie and skip 1 lets the
  // tie through and fails the implementation.
  const Case cases[] = {{"the tie cannot be allocated", 0}, {"the implementation cannot be allocated", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      void* created = &created;
      AllocatorFailure failure(c.skip);
      EXPECT_EQ(VELDictionary::CreateInstance(kGreeterLateType, IID_VELITestGreeter, &created),
                E_OUTOFMEMORY);
      EXPECT_EQ(created, nullptr);
    }
    // With skip 1 the tie had already been allocated, so this also shows that it is taken down
    // again.
    EXPECT_EQ(Counters().liveTies, 0);
    EXPECT_EQ(Counters().liveImplementations, 0);

    // Created outside any guard, so that its own allocation does not use up the planned failure.
    VELBaseUnknown* component = NewComponent();
    ASSERT_NE(component, nullptr);
    {
      AllocatorFailure failure(c.skip);
      HRESULT result = S_OK;
      EXPECT_EQ(GreeterOf(component, &result), nullptr);
      EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    // The failed query kept no reference on the component.
    EXPECT_EQ(component->GetRefCount(), 1u);
    EXPECT_EQ(Counters().liveExtensions, 0);
    // Nothing was left on the component's chain: the next query builds a working tie.
    VELITestGreeter* greeter = GreeterOf(component);
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet("Fi"), "Extended hello, Fi");
    greeter->Release();
    component->Release();
  }
}

TEST_F(TieTest, ConcurrentQueriesAndCreationsLeaveNothingBehind) {
  VELITestGreeter* shared = CreateGreeter();
  ASSERT_NE(shared, nullptr);
  // Borrowed: shared must stay unreleased until the threads are joined.
  VELBaseUnknown* sharedImpl = shared->GetImpl();
  VELBaseUnknown_var component = VELBaseUnknown_var::Adopt(NewComponent());
  constexpr int kThreads = 16;
  constexpr int kRounds = 200;
  // Holds every thread until all 16 have arrived, so that their first queries overlap.
  std::latch start(kThreads);
  // One slot per thread: each writes only its own, so no lock is needed.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        // The tie on sharedImpl lasts throughout because shared holds it. Nothing holds one on
        // component between queries, so threads there also race to build, find and delete a tie.
        for (VELBaseUnknown* target : {sharedImpl, component.get()}) {
          VELITestGreeter* greeter = GreeterOf(target);
          if (!greeter || greeter->Greet("x").empty()) ++failures[t];
          if (greeter) greeter->Release();
        }
        VELITestGreeter* own = CreateGreeter();
        if (!own || own->Greet("y") != "Hello, y") ++failures[t];
        if (own) own->Release();
      }
    });
  }
  // Joining first makes the plain int slots safe to read and the counts below final.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(shared->GetRefCount(), 1u);
  // A tie left behind would still hold its reference and make this 2.
  EXPECT_EQ(component->GetRefCount(), 1u);
  shared->Release();
}

}  // namespace
