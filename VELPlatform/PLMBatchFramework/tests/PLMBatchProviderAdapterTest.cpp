// The provider base class and the provider interfaces' meta classes.
#include "PLMBatchProviderAdapter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "VELBatchContext.h"
#include "VELIPLMBatchProvider.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELMetaClass.h"

namespace {

// Checks the identity and the ownership rules of PLMBatchProviderAdapter, and the meta classes of
// the two provider interfaces. TestProvider fills the adapter's members as a real subclass would,
// and TestUI supplies a countable object for it to hold. Contexts and UIs are declared before the
// providers that use them, so they are destroyed after them, when the providers have given their
// references back.
class TestUI : public VELIPLMBatchProviderUI {
 public:
  HRESULT InitProviderUI(VELBatchContext*, VELUnicodeString&, VELBaseUnknown*) override { return S_OK; }
  HRESULT NotifySelectionStart() override { return S_OK; }
};

// A provider as a subclass fills it: bound to a context, holding a UI with one reference.
class TestProvider : public PLMBatchProviderAdapter {
 public:
  TestProvider(VELBatchContext* iContext, VELIPLMBatchProviderUI* iUI) {
    _batchCtxt = iContext;
    // The provider needs a reference of its own, because the base releases the UI when the
    // provider goes.
    if (iUI != nullptr) iUI->AddRef();
    _providerUI = iUI;
  }
  void DropUI() { ReleaseProviderUI(); }
  // Defaulted, so that the base's own copy operations decide what is shared.
  TestProvider(const TestProvider&) = default;
  TestProvider& operator=(const TestProvider&) = default;
  VELBatchContext* Context() const { return _batchCtxt; }
};

TEST(PLMBatchProviderAdapter, MetaClass) {
  const VELMetaClass* meta = PLMBatchProviderAdapter::MetaObject();
  ASSERT_NE(meta, nullptr);
  // A second call gives the same object, so meta classes can be compared by address.
  EXPECT_EQ(meta, PLMBatchProviderAdapter::MetaObject());
  EXPECT_STREQ(meta->GetClassName(), "PLMBatchProviderAdapter");
  EXPECT_EQ(meta->GetTypeOfClass(), TypeOfClass_Implementation);
  EXPECT_EQ(meta->GetBaseMetaObject(), VELBaseUnknown::MetaObject());
  EXPECT_STREQ(meta->GetFramework(), "PLMBatchFramework");
  EXPECT_EQ(VELMetaClass::Find("PLMBatchProviderAdapter"), meta);

  PLMBatchProviderAdapter adapter;
  EXPECT_EQ(adapter.GetMetaObject(), meta);
  EXPECT_STREQ(adapter.IsA(), "PLMBatchProviderAdapter");
  EXPECT_NE(adapter.IsAKindOf("PLMBatchProviderAdapter"), 0);
  EXPECT_NE(adapter.IsAKindOf("VELBaseUnknown"), 0);
  // The adapter does not count as the provider interface: its chain holds its own class and
  // VELBaseUnknown.
  EXPECT_EQ(adapter.IsAKindOf("VELIPLMBatchProvider"), 0);
  EXPECT_EQ(adapter.IsAKindOf(nullptr), 0);
  EXPECT_EQ(adapter.GetProviderUI(), nullptr);
}

TEST(PLMBatchProviderAdapter, CopiesShareTheContextButNotTheUI) {
  VELBatchContext context, otherContext;
  TestUI ui, otherUI;
  TestProvider original(&context, &ui);
  const TestProvider copy(original);
  EXPECT_EQ(copy.Context(), &context);
  // The cast is needed because GetProviderUI cannot be called on a const object. The copy took no
  // reference, so it must not hold the pointer either, or the base would release the UI once too
  // often.
  EXPECT_EQ(const_cast<TestProvider&>(copy).GetProviderUI(), nullptr);
  EXPECT_EQ(original.GetProviderUI(), &ui);
  // The reference count is not copied: the new object starts with its own single reference.
  EXPECT_EQ(copy.GetRefCount(), 1u);

  TestProvider assigned(&otherContext, &otherUI);
  // Assignment replaces the context only. Taking over the UI pointer as well would lose the
  // reference held on otherUI and release one on ui that was never added.
  assigned = original;
  EXPECT_EQ(assigned.Context(), &context);
  EXPECT_EQ(assigned.GetProviderUI(), &otherUI);  // it keeps the UI reference it holds
}

TEST(PLMBatchProviderAdapter, TheUIReferenceIsReleasedOnceByTheBase) {
  VELBatchContext context;
  TestUI ui;  // its own reference keeps it alive past every provider
  {
    TestProvider provider(&context, &ui);
    // One reference of the object itself and one added by the provider.
    EXPECT_EQ(ui.GetRefCount(), 2u);
  }
  // The provider's destructor gave its reference back without any call from the subclass.
  EXPECT_EQ(ui.GetRefCount(), 1u);
  {
    TestProvider provider(&context, &ui);
    // Dropping early also clears the pointer, so neither a second drop nor the destructor releases
    // again; the count stays at 1.
    provider.DropUI();
    EXPECT_EQ(provider.GetProviderUI(), nullptr);
    EXPECT_EQ(ui.GetRefCount(), 1u);
    provider.DropUI();  // nothing left to drop
  }
  EXPECT_EQ(ui.GetRefCount(), 1u);
}

TEST(VELIPLMBatchProvider, InterfaceMetaClasses) {
  struct Case {
    const VELMetaClass* meta;
    const char* name;
    const VELIID* iid;
  };
  const Case cases[] = {
      {VELIPLMBatchProvider::MetaObject(), "VELIPLMBatchProvider", &IID_VELIPLMBatchProvider},
      {VELIPLMBatchProviderUI::MetaObject(), "VELIPLMBatchProviderUI", &IID_VELIPLMBatchProviderUI}};
  for (const Case& c : cases) {
    ASSERT_NE(c.meta, nullptr) << c.name;
    EXPECT_EQ(c.meta->GetTypeOfClass(), TypeOfClass_Interface) << c.name;
    EXPECT_STREQ(c.meta->GetInterfaceName(), c.name);
    ASSERT_NE(c.meta->GetInterfaceId(), nullptr) << c.name;
    // Compared by value, so the id need not be the same object as the constant.
    EXPECT_TRUE(*c.meta->GetInterfaceId() == *c.iid) << c.name;
    EXPECT_EQ(c.meta->GetBaseMetaObject(), VELBaseUnknown::MetaObject()) << c.name;
  }
  EXPECT_EQ(VELIPLMBatchProvider::MetaObject(), VELIPLMBatchProvider::MetaObject());
  EXPECT_FALSE(IID_VELIPLMBatchProvider == IID_VELIPLMBatchProviderUI);
}

}  // namespace
