// The interface of the test component, shared by the test module (which implements it) and the tests
// (which load the module and call it), and the counters through which the module shows its objects' lives.
#pragma once

#include <atomic>
#include <string>

#include "VELBaseUnknown.h"
#include "VELGUID.h"
#include "VELTieServices.h"

inline const VELIID IID_VELITestGreeter = VELGUIDFromName("VELITestGreeter");

class VELITestGreeter : public VELBaseUnknown {
 public:
  virtual std::string Greet(const std::string& iName) = 0;

  static const VELMetaClass* MetaObject() {
    static const VELMetaClass* const meta = qzy::internal::Interface_InitMetaObject(
        IID_VELITestGreeter, "VELITestGreeter", VELBaseUnknown::MetaObject());
    return meta;
  }
};

// What the test module counts; one instance per loaded module, reached through kTestModuleCountersSymbol.
struct VELOMTestCounters {
  std::atomic<int> registrations{0};  // runs of the module's registration entry
  std::atomic<int> tiesMade{0};       // ties constructed
  std::atomic<int> liveTies{0};
  std::atomic<int> liveImplementations{0};
  std::atomic<int> liveExtensions{0};
  std::atomic<int> liveComponents{0};  // plain components (extended by the extension)
};

// Exported by the test module (extern "C"):
//   VELOMTestCounters* VELOMTestModuleCounters();
//   VELBaseUnknown* VELOMTestModuleNewComponent(int iDerived);  a plain component (or one of its subclass)
inline constexpr const char* kTestModuleCountersSymbol = "VELOMTestModuleCounters";
inline constexpr const char* kTestModuleNewComponentSymbol = "VELOMTestModuleNewComponent";

// Class names and late types the test module registers.
inline constexpr const char* kGreeterImplClass = "VELOMTestGreeterImpl";
inline constexpr const char* kGreeterLateType = "VELOMTestGreeterLateType";
inline constexpr const char* kPlainComponentClass = "VELOMTestPlainComponent";
inline constexpr const char* kDerivedComponentClass = "VELOMTestDerivedComponent";
inline constexpr const char* kGreeterExtensionClass = "VELOMTestGreeterExtension";
