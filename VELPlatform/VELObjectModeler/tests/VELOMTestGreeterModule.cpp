// The test module: the interface VELITestGreeter implemented twice, written as any module writes its
// components. An implementation class (kind 2) is created by late type through the dictionary; an
// extension (kind 3) makes plain components of this module answer for the interface through
// QueryInterface. Each object counts its life in the module's counters.
#include <atomic>
#include <string>

#include "VELDictionary.h"
#include "VELITestGreeter.h"
#include "VELOMModule.h"
#include "VELOMSection.h"
#include "VELTieServices.h"

#if defined(_WIN32)
#define VEL_OM_TEST_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define VEL_OM_TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using qzy::internal::OnFirstUse;

VELOMTestCounters gCounters;

// The module-wide component pointer that Tie_Construct receives by reference; this module never uses it.
VELBaseUnknown* gModuleComponent = nullptr;

// The implementation class: what a tie created by late type forwards to.
class GreeterImpl : public VELBaseUnknown {
 public:
  GreeterImpl() { ++gCounters.liveImplementations; }
  GreeterImpl(const GreeterImpl&) = delete;
  GreeterImpl& operator=(const GreeterImpl&) = delete;
  ~GreeterImpl() override { --gCounters.liveImplementations; }

  std::string Greet(const std::string& iName) { return "Hello, " + iName; }

  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::fct_RetrieveMetaObject(kGreeterImplClass, TypeOfClass_Implementation,
                                                   VELBaseUnknown::MetaObject(), kGreeterLateType,
                                                   "VELOMTests", sizeof(GreeterImpl));
    });
  }
  static VELBaseUnknown* Create() { return new GreeterImpl; }  // null when the allocator has nothing
};

// A plain component, and a subclass of it: neither implements the interface itself.
class PlainComponent : public VELBaseUnknown {
 public:
  PlainComponent() { ++gCounters.liveComponents; }
  PlainComponent(const PlainComponent&) = delete;
  PlainComponent& operator=(const PlainComponent&) = delete;
  ~PlainComponent() override { --gCounters.liveComponents; }

  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::fct_RetrieveMetaObject(kPlainComponentClass, TypeOfClass_Component,
                                                   VELBaseUnknown::MetaObject(), "", "VELOMTests",
                                                   sizeof(PlainComponent));
    });
  }
};

class DerivedComponent : public PlainComponent {
 public:
  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::fct_RetrieveMetaObject(kDerivedComponentClass, TypeOfClass_Component,
                                                   PlainComponent::MetaObject(), "", "VELOMTests",
                                                   sizeof(DerivedComponent));
    });
  }
};

// The extension: the object that a greeter tie on a plain component forwards to.
class GreeterExtension : public VELBaseUnknown {
 public:
  GreeterExtension() { ++gCounters.liveExtensions; }
  GreeterExtension(const GreeterExtension&) = delete;
  GreeterExtension& operator=(const GreeterExtension&) = delete;
  ~GreeterExtension() override { --gCounters.liveExtensions; }

  std::string Greet(const std::string& iName) { return "Extended hello, " + iName; }

  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }
  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::fct_RetrieveMetaObject(kGreeterExtensionClass, TypeOfClass_Extension,
                                                   VELBaseUnknown::MetaObject(), "", "VELOMTests",
                                                   sizeof(GreeterExtension));
    });
  }
  static VELBaseUnknown* Create() { return new GreeterExtension; }
};

// The tie of VELITestGreeter on Impl: every call forwards to the implementation object; the tie services
// fill its fields, count its references and unlink it.
template <class Impl>
class TIEVELITestGreeter : public VELITestGreeter {
 public:
  TIEVELITestGreeter() {
    ++gCounters.tiesMade;
    ++gCounters.liveTies;
  }
  TIEVELITestGreeter(const TIEVELITestGreeter&) = delete;
  TIEVELITestGreeter& operator=(const TIEVELITestGreeter&) = delete;
  ~TIEVELITestGreeter() override {
    qzy::internal::Tie_Destruct(this, Kind());
    --gCounters.liveTies;
  }

  using VELBaseUnknown::QueryInterface;
  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override {
    return qzy::internal::Tie_Query(this, MetaObject(), 1, iIID, oObject);
  }
  unsigned long AddRef() override { return qzy::internal::Tie_AddRef(_impl, Kind(), &_refCount); }
  unsigned long Release() override {
    int mustDelete = 0;
    const unsigned long count = qzy::internal::Tie_Release(&mustDelete, this, Kind());
    if (mustDelete) delete this;
    return count;
  }
  const VELMetaClass* GetMetaObject() const override { return MetaObject(); }

  std::string Greet(const std::string& iName) override { return static_cast<Impl*>(_impl)->Greet(iName); }

  static const VELMetaClass* MetaObject() {
    static std::atomic<const VELMetaClass*> slot{nullptr};
    return OnFirstUse(slot, [] {
      return qzy::internal::Tie_InitMetaObject(IID_VELITestGreeter, "VELITestGreeter",
                                               VELITestGreeter::MetaObject(), Impl::MetaObject(),
                                               TypeOfClass_Tie);
    });
  }

 private:
  static ENUMTypeOfClass Kind() { return MetaObject()->GetTypeOfClass(); }
};

// The tie-creation function registered in the dictionary: an existing tie when the component has one,
// else a new tie whose implementation object the tie services pick.
template <class Impl>
VELBaseUnknown* CreateTIEVELITestGreeter(VELBaseUnknown* iComponent, VELBaseUnknown* iSecond) {
  if (VELBaseUnknown* existing = qzy::internal::Tie_Link(iComponent, iSecond, IID_VELITestGreeter)) {
    return existing;
  }
  auto* tie = new TIEVELITestGreeter<Impl>;
  if (!tie) return nullptr;
  const VELMetaClass* implMeta = Impl::MetaObject();
  const HRESULT constructed = qzy::internal::Tie_Construct(
      tie, TIEVELITestGreeter<Impl>::MetaObject(), iComponent, implMeta->GetClassId(),
      implMeta->GetTypeOfClass(), gModuleComponent, &Impl::Create, iSecond);
  if (FAILED(constructed)) {
    delete tie;  // nothing was linked
    return nullptr;
  }
  return tie;
}

VELOMModule* RegisterGreeterTies();

VEL_OM_REGISTRATION_ENTRY const VELRegistrationEntry kRegisterGreeterTiesEntry = &RegisterGreeterTies;

VELOMModule gModule(VELOMModuleSectionInfo());

VELOMModule* RegisterGreeterTies() {
  ++gCounters.registrations;
  const VELMetaClass* greeter = VELITestGreeter::MetaObject();
  VELFillDictionary::Register(GreeterImpl::MetaObject(), greeter, &CreateTIEVELITestGreeter<GreeterImpl>,
                              nullptr, 1);
  VELFillDictionary::Register(PlainComponent::MetaObject(), greeter,
                              &CreateTIEVELITestGreeter<GreeterExtension>, nullptr, 1);
  return &gModule;
}

}  // namespace

VEL_OM_TEST_MODULE_EXPORT VELOMTestCounters* VELOMTestModuleCounters() {
  return &gCounters;
}

VEL_OM_TEST_MODULE_EXPORT VELBaseUnknown* VELOMTestModuleNewComponent(int iDerived) {
  if (iDerived) return new DerivedComponent;
  return new PlainComponent;
}
