// Identifiers and meta classes: one meta class per name for the whole process, whoever asks and however
// many threads ask at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "VELBaseUnknown.h"
#include "VELMetaClass.h"
#include "VELTieServices.h"

namespace {

using qzy::internal::fct_RetrieveMetaObject;

TEST(VELGUIDTest, IdentifiersFollowTheName) {
  EXPECT_TRUE(VELGUIDFromName("VELITestGreeter") == VELGUIDFromName("VELITestGreeter"));
  // The two names differ only in the case of the last letter, and the pair below only in the order
  // of letters.
  EXPECT_FALSE(VELGUIDFromName("VELITestGreeter") == VELGUIDFromName("VELITestGreeteR"));
  EXPECT_FALSE(VELGUIDFromName("ab") == VELGUIDFromName("ba"));
  EXPECT_FALSE(VELGUIDFromName("") == VELGUIDFromName("a"));
  EXPECT_TRUE(VELGUIDFromName(nullptr) == VELGUIDFromName(""));
  EXPECT_TRUE(IID_VELBaseUnknown == VELGUIDFromName("VELBaseUnknown"));
}

TEST(VELMetaClassTest, TheFirstDescriptionOfANameIsKept) {
  const VELMetaClass* base = VELBaseUnknown::MetaObject();
  const VELMetaClass* meta = fct_RetrieveMetaObject("VELOMTestKeptClass", TypeOfClass_Implementation, base,
                                                    "KeptLateType", "Fw", 24);
  ASSERT_NE(meta, nullptr);
  // The name alone decides: every other argument differs from the first call, yet the same meta
  // class comes back. The checks that follow read the first call's values, such as size 24 and not
  // 8.
  EXPECT_EQ(fct_RetrieveMetaObject("VELOMTestKeptClass", TypeOfClass_Component, nullptr, "Other", "Other", 8),
            meta);
  EXPECT_EQ(VELMetaClass::Find("VELOMTestKeptClass"), meta);
  EXPECT_STREQ(meta->GetClassName(), "VELOMTestKeptClass");
  EXPECT_EQ(meta->GetTypeOfClass(), TypeOfClass_Implementation);
  EXPECT_EQ(meta->GetBaseMetaObject(), base);
  EXPECT_STREQ(meta->GetLateType(), "KeptLateType");
  EXPECT_STREQ(meta->GetFramework(), "Fw");
  EXPECT_EQ(meta->GetInstanceSize(), 24u);
  EXPECT_TRUE(meta->GetClassId() == VELGUIDFromName("VELOMTestKeptClass"));
  // An implementation's meta class has none of the interface fields, so callers must expect null
  // from these getters. InterfaceAndTieMetaClasses shows them filled.
  EXPECT_EQ(meta->GetInterfaceId(), nullptr);
  EXPECT_EQ(meta->GetInterfaceName(), nullptr);
  EXPECT_EQ(meta->GetInterfaceMetaObject(), nullptr);
  EXPECT_EQ(meta->GetImplementationMetaObject(), nullptr);

  const VELMetaClass* noLateType =
      fct_RetrieveMetaObject("VELOMTestNoLateType", TypeOfClass_Component, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(noLateType, nullptr);
  // A null late type does not come back as null, since EXPECT_STREQ would fail on a null pointer
  // here.
  EXPECT_STREQ(noLateType->GetLateType(), "");

  EXPECT_EQ(fct_RetrieveMetaObject("", TypeOfClass_Component, nullptr, "", "", 0), nullptr);
  EXPECT_EQ(fct_RetrieveMetaObject(nullptr, TypeOfClass_Component, nullptr, "", "", 0), nullptr);
  // Find looks a name up without creating anything, so an undeclared name gives null.
  EXPECT_EQ(VELMetaClass::Find("VELOMTestNeverDeclared"), nullptr);
  EXPECT_EQ(VELMetaClass::Find(nullptr), nullptr);
}

TEST(VELMetaClassTest, KindOfWalksTheBaseChain) {
  const VELMetaClass* root = VELBaseUnknown::MetaObject();
  EXPECT_STREQ(root->GetClassName(), "VELBaseUnknown");
  EXPECT_EQ(root->GetTypeOfClass(), TypeOfClass_Component);
  const VELMetaClass* middle =
      fct_RetrieveMetaObject("VELOMTestMiddle", TypeOfClass_Component, root, "", "VELOMTests", 8);
  const VELMetaClass* leaf =
      fct_RetrieveMetaObject("VELOMTestLeaf", TypeOfClass_Component, middle, "", "VELOMTests", 8);
  // The chain runs from leaf through middle to root, and a class counts as a kind of itself.
  for (const char* name : {"VELOMTestLeaf", "VELOMTestMiddle", "VELBaseUnknown"}) {
    EXPECT_TRUE(leaf->IsAKindOf(name)) << name;
  }
  // The walk goes towards the base only, and a name must match whole: the next line leaves out
  // just the last letter.
  EXPECT_FALSE(middle->IsAKindOf("VELOMTestLeaf"));
  EXPECT_FALSE(leaf->IsAKindOf("VELOMTestLea"));
  EXPECT_FALSE(leaf->IsAKindOf(nullptr));

  VELBaseUnknown* plain = new VELBaseUnknown;
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetMetaObject(), root);
  EXPECT_STREQ(plain->IsA(), "VELBaseUnknown");
  EXPECT_TRUE(plain->IsAKindOf("VELBaseUnknown"));
  EXPECT_FALSE(plain->IsAKindOf("VELOMTestLeaf"));
  plain->Release();
}

TEST(VELMetaClassTest, InterfaceAndTieMetaClasses) {
  const VELIID iid = VELGUIDFromName("VELIOMTestShape");
  const VELMetaClass* shape =
      qzy::internal::Interface_InitMetaObject(iid, "VELIOMTestShape", VELBaseUnknown::MetaObject());
  ASSERT_NE(shape, nullptr);
  // Asking again with a null base still returns the first meta class, as for ordinary classes.
  EXPECT_EQ(qzy::internal::Interface_InitMetaObject(iid, "VELIOMTestShape", nullptr), shape);
  EXPECT_EQ(shape->GetTypeOfClass(), TypeOfClass_Interface);
  ASSERT_NE(shape->GetInterfaceId(), nullptr);
  EXPECT_TRUE(*shape->GetInterfaceId() == iid);
  EXPECT_STREQ(shape->GetInterfaceName(), "VELIOMTestShape");

  const VELMetaClass* circle =
      fct_RetrieveMetaObject("VELOMTestCircle", TypeOfClass_Implementation, nullptr, "Circle", "Geo", 16);
  const VELMetaClass* tie =
      qzy::internal::Tie_InitMetaObject(iid, "VELIOMTestShape", shape, circle, TypeOfClass_Tie);
  ASSERT_NE(tie, nullptr);
  EXPECT_EQ(qzy::internal::Tie_InitMetaObject(iid, "VELIOMTestShape", shape, circle, TypeOfClass_Tie), tie);
  // The tie's name is put together from TIE, the interface name and the implementation's class
  // name, so each pair of interface and implementation gets a meta class of its own.
  EXPECT_STREQ(tie->GetClassName(), "TIEVELIOMTestShapeVELOMTestCircle");
  EXPECT_EQ(tie->GetTypeOfClass(), TypeOfClass_Tie);
  EXPECT_TRUE(*tie->GetInterfaceId() == iid);
  EXPECT_STREQ(tie->GetInterfaceName(), "VELIOMTestShape");
  EXPECT_EQ(tie->GetInterfaceMetaObject(), shape);
  EXPECT_EQ(tie->GetImplementationMetaObject(), circle);
  // The interface is found on the tie's base chain, so a tie passes for its interface by name.
  EXPECT_TRUE(tie->IsAKindOf("VELIOMTestShape"));
  // Without an implementation there is no tie meta class: the call returns null.
  EXPECT_EQ(qzy::internal::Tie_InitMetaObject(iid, "VELIOMTestShape", shape, nullptr, TypeOfClass_Tie),
            nullptr);
}

// How many times the lazily created class below was created.
std::atomic<int> gLazyCreations{0};

// The count is needed because the lookup by name would return the same meta class even if this
// function ran twice. Comparing pointers alone could not show a second creation.
const VELMetaClass* CreateLazyClass() {
  ++gLazyCreations;
  return fct_RetrieveMetaObject("VELOMTestLazyClass", TypeOfClass_Component, nullptr, "", "VELOMTests", 8);
}

// Sixteen threads ask at once for a new class, directly and through the creation on first use that every
// module uses: all get the same meta class, and the lazy one is created once.
TEST(VELMetaClassTest, ThreadsAskingAtOnceGetOneMetaClass) {
  constexpr int kThreads = 16;
  std::atomic<const VELMetaClass*> lazySlot{nullptr};
  // Holds every thread back until the sixteenth arrives, so that their calls overlap as much as
  // possible.
  std::latch start(kThreads);
  // Sized before the threads start and not resized later: each thread writes only its own element,
  // so the vectors need no lock.
  std::vector<const VELMetaClass*> direct(kThreads), lazily(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      direct[t] = fct_RetrieveMetaObject("VELOMTestRacedClass", TypeOfClass_Component, nullptr, "", "", 8);
      lazily[t] = qzy::internal::OnFirstUse(lazySlot, &CreateLazyClass);
    });
  }
  // The results may be read only after all the joins, which make the threads' writes visible here.
  for (std::thread& thread : threads) thread.join();
  // Without these two checks, sixteen null results would pass as equal.
  ASSERT_NE(direct[0], nullptr);
  ASSERT_NE(lazily[0], nullptr);
  for (int t = 1; t < kThreads; ++t) {
    EXPECT_EQ(direct[t], direct[0]);
    EXPECT_EQ(lazily[t], lazily[0]);
  }
  EXPECT_EQ(gLazyCreations, 1);
}

// The guard is one lock for the process, which its holder may take again (a meta class created under it
// may create its base under it).
TEST(VELMetaClassTest, GuardExcludesOtherThreadsAndLetsItsHolderIn) {
  std::atomic<bool> otherEntered{false};
  // Declared outside the block so that it can be joined after the guards are gone. Joining while
  // they are held would wait for ever, as the thread itself waits for the lock.
  std::thread other;
  {
    qzy::internal::om_guard outer;
    // A lock that its holder could not take again would hang on this line.
    qzy::internal::om_guard inner;
    other = std::thread([&] {
      qzy::internal::om_guard guard;
      otherEntered = true;
    });
    // Gives the other thread time to reach the guard. If it starts late the check below still
    // passes, so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherEntered);
  }
  // Both guards were released at the end of the block, so the thread can now enter, set the flag
  // and finish.
  other.join();
  EXPECT_TRUE(otherEntered);
}

}  // namespace
