// The test module as the tests see it: loaded once per process through the module loader, its exports
// reached through the OS layer, and a fixture that checks every test leaves none of its objects alive.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "VELITestGreeter.h"
#include "VELOMModule.h"
#include "VELOS.h"

inline const std::string kTestModuleFile = VEL_OM_TEST_MODULE_FILE;

// The module's handle after a successful VELModuleLoader::Load; null (with the reason printed) otherwise.
inline void* TestModuleHandle() {
  static void* const handle = [] {
    std::string error;
    void* loaded = nullptr;
    if (FAILED(VELModuleLoader::Load(kTestModuleFile, &error))) {
      ADD_FAILURE() << error;
    } else if (const velos::Status status = velos::LoadLibrary(kTestModuleFile, loaded); !status.ok()) {
      ADD_FAILURE() << status.message;
    }
    return loaded;
  }();
  return handle;
}

template <class Function>
Function* TestModuleSymbol(const char* iName) {
  return reinterpret_cast<Function*>(velos::FindSymbol(TestModuleHandle(), iName));
}

class TestModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestModuleHandle(), nullptr);
    auto* countersOf = TestModuleSymbol<VELOMTestCounters*()>(kTestModuleCountersSymbol);
    _newComponent = TestModuleSymbol<VELBaseUnknown*(int)>(kTestModuleNewComponentSymbol);
    ASSERT_NE(countersOf, nullptr);
    ASSERT_NE(_newComponent, nullptr);
    _counters = countersOf();
  }

  void TearDown() override {
    if (!_counters) return;
    EXPECT_EQ(_counters->liveTies.load(), 0) << "a tie was leaked";
    EXPECT_EQ(_counters->liveImplementations.load(), 0) << "an implementation object was leaked";
    EXPECT_EQ(_counters->liveExtensions.load(), 0) << "an extension object was leaked";
    EXPECT_EQ(_counters->liveComponents.load(), 0) << "a component was leaked";
  }

  VELOMTestCounters& Counters() { return *_counters; }
  // A new plain component of the module (of its subclass with iDerived), holding one reference.
  VELBaseUnknown* NewComponent(bool iDerived = false) { return _newComponent(iDerived ? 1 : 0); }

 private:
  VELOMTestCounters* _counters = nullptr;
  VELBaseUnknown* (*_newComponent)(int) = nullptr;
};
