// A provider-UI module for the tests: it registers a VELIPLMBatchProviderUI tie for the provider's
// companion component "PLMBatchProviderFileComp", written as a UI module writes it (an extension whose tie
// sits on the component), answering only while the tests switch it on, and counting what it is asked.
#include <atomic>

#include "PLMBatchProviderUITestState.h"
#include "VELDictionary.h"
#include "VELIPLMBatchProviderUI.h"
#include "VELOMModule.h"
#include "VELOMSection.h"
#include "VELTieServices.h"

#if defined(_WIN32)
// C linkage keeps the exported name unmangled, so a symbol lookup with the plain string in
// kUITestStateSymbol can find it.
#define UI_TEST_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define UI_TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using qzy::internal::OnFirstUse;

// The extension, the dictionary condition and the exported accessor all use this one object. The
// counters are atomic and need no lock; the pointers, strings and vectors are touched only under
// its mutex.
PLMBatchProviderUITestState gState;
VELBaseUnknown* gModuleComponent = nullptr;

// The companion component's meta class, described as the provider module describes it, so that whichever
// module asks first, both get the same one.
const VELMetaClass* FileCompMeta() {
  // Initialised with a constant, so the slot is ready even if registration asks for the meta class
  // while static objects are still being constructed.
  static std::atomic<const VELMetaClass*> slot{nullptr};
  return OnFirstUse(slot, [] {
    return qzy::internal::fct_RetrieveMetaObject(kFileCompClass, TypeOfClass_Component,
                                                 VELBaseUnknown::MetaObject(), "VELNull",
                                                 "VELDataCompatibility", sizeof(VELBaseUnknown));
  });
}

// The extension object a UI tie forwards to.
class ProviderUIExtension : public VELBaseUnknown {
 public:
  // Paired with the destructor, and copying is deleted, so no instance escapes the count. Reset()
  // leaves liveUIs alone: with one UI alive across a Reset(), its destruction still brings the
  // count to 0, not -1.
  ProviderUIExtension() { ++gState.liveUIs; }
  ProviderUIExtension(const ProviderUIExtension&) = delete;
  ProviderUIExtension& operator=(const ProviderUIExtension&) = delete;
  ~ProviderUIExtension() override { --gState.liveUIs; }

  HRESULT InitProviderUI(VELBatchContext* iContext, VELUnicodeString& iProviderName,
                         VELBaseUnknown* iProvider) {
    ++gState.inits;
    std::lock_guard lock(gState.mutex);
    // Only the address is kept and no reference is taken, so recording does not keep the context
    // or the provider alive. The name is copied as text.
    gState.lastContext = iContext;
    gState.lastName = iProviderName.ToUtf8();
    gState.lastProvider = iProvider;
    return S_OK;
  }
  HRESULT NotifySelectionStart() {
    ++gState.notifications;
    return S_OK;
  }

  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::fct_RetrieveMetaObject("PLMBatchProviderUITestExtension", TypeOfClass_Extension,
                                                   VELBaseUnknown::MetaObject(), "",
                                                   "PLMBatchProviderFileTests", sizeof(ProviderUIExtension));
    });
  }
  static VELBaseUnknown* Create() { return new ProviderUIExtension; }
};

// Holds no UI logic: interface calls go to the extension in _impl, while identity, counting and
// teardown go to the shared Tie_ functions.
class TIEVELIPLMBatchProviderUIProviderUIExtension : public VELIPLMBatchProviderUI {
 public:
  TIEVELIPLMBatchProviderUIProviderUIExtension() = default;
  TIEVELIPLMBatchProviderUIProviderUIExtension(const TIEVELIPLMBatchProviderUIProviderUIExtension&) = delete;
  TIEVELIPLMBatchProviderUIProviderUIExtension& operator=(
      const TIEVELIPLMBatchProviderUIProviderUIExtension&) = delete;
  ~TIEVELIPLMBatchProviderUIProviderUIExtension() override { qzy::internal::Tie_Destruct(this, Kind()); }

  using VELBaseUnknown::QueryInterface;
  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override {
    return qzy::internal::Tie_Query(this, MetaObject(), 1, iIID, oObject);
  }
  unsigned long AddRef() override { return qzy::internal::Tie_AddRef(_impl, Kind(), &_refCount); }
  unsigned long Release() override {
    int mustDelete = 0;
    // The count is kept in a local because no member may be read once the tie has deleted itself.
    const unsigned long count = qzy::internal::Tie_Release(&mustDelete, this, Kind());
    if (mustDelete) delete this;
    return count;
  }
  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }

  HRESULT InitProviderUI(VELBatchContext* iContext, VELUnicodeString& iProviderName,
                         VELBaseUnknown* iProvider) override {
    return Impl()->InitProviderUI(iContext, iProviderName, iProvider);
  }
  HRESULT NotifySelectionStart() override { return Impl()->NotifySelectionStart(); }

  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::Tie_InitMetaObject(IID_VELIPLMBatchProviderUI, "VELIPLMBatchProviderUI",
                                               VELIPLMBatchProviderUI::MetaObject(),
                                               ProviderUIExtension::MetaObject(), TypeOfClass_Tie);
    });
  }

 private:
  // The cast is unchecked. It relies on _impl being a ProviderUIExtension, which is why
  // CreateUITie passes that class's Create as the factory.
  ProviderUIExtension* Impl() const { return static_cast<ProviderUIExtension*>(_impl); }
  static ENUMTypeOfClass Kind() { return MetaObject()->GetTypeOfClass(); }
};

// The condition of the dictionary entry: asked once per query of a file component; it records the
// component and answers whether the UI is switched on.
int UIAnswersFor(VELBaseUnknown* iComponent) {
  ++gState.queries;
  {
    // One lock covers both appends, so the same index in askedMetas and askedClasses describes the
    // same component.
    std::lock_guard lock(gState.mutex);
    gState.askedMetas.push_back(iComponent->GetMetaObject());
    gState.askedClasses.emplace_back(iComponent->IsA());
  }
  // Recording comes before this answer, so refusals count too: with available at 0, two calls
  // return 0 yet leave queries at 2 and two more entries in each list.
  return gState.available.load();
}

VELBaseUnknown* CreateUITie(VELBaseUnknown* iComponent, VELBaseUnknown* iSecond) {
  // An existing tie is looked for first; when one is found it is returned and no second tie or
  // extension is made.
  if (VELBaseUnknown* existing = qzy::internal::Tie_Link(iComponent, iSecond, IID_VELIPLMBatchProviderUI)) {
    return existing;
  }
  auto* tie = new TIEVELIPLMBatchProviderUIProviderUIExtension;
  if (!tie) return nullptr;
  const VELMetaClass* extensionMeta = ProviderUIExtension::MetaObject();
  if (FAILED(qzy::internal::Tie_Construct(tie, TIEVELIPLMBatchProviderUIProviderUIExtension::MetaObject(),
                                          iComponent, extensionMeta->GetClassId(),
                                          extensionMeta->GetTypeOfClass(), gModuleComponent,
                                          &ProviderUIExtension::Create, iSecond))) {
    // The tie is deleted directly rather than released, and the caller sees null, the same as no
    // UI.
    delete tie;
    return nullptr;
  }
  return tie;
}

// Declared ahead because the entry below takes its address, while the definition needs gModule,
// which comes after the entry.
VELOMModule* RegisterProviderUI();

VEL_OM_REGISTRATION_ENTRY const VELRegistrationEntry kRegisterProviderUIEntry = &RegisterProviderUI;
VELOMModule gModule(VELOMModuleSectionInfo());

VELOMModule* RegisterProviderUI() {
  // Registration does not depend on the switch: UIAnswersFor reads it at each query, so tests can
  // turn the UI on or off without registering again.
  VELFillDictionary::Register(FileCompMeta(), VELIPLMBatchProviderUI::MetaObject(), &CreateUITie,
                              &UIAnswersFor, 1);
  return &gModule;
}

}  // namespace

UI_TEST_MODULE_EXPORT PLMBatchProviderUITestState* PLMBatchProviderUITestModuleState() {
  // The caller gets a pointer to static storage: it must not delete it, nor use it after the
  // module is unloaded.
  return &gState;
}
