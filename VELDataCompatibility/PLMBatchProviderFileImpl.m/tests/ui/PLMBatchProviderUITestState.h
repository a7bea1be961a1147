// What the provider-UI test module shares with the tests: the state through which they switch the UI on
// and off and watch how the provider uses it. One instance per loaded module, reached through the
// exported function named by kUITestStateSymbol.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class VELBaseUnknown;
class VELBatchContext;
class VELMetaClass;

struct PLMBatchProviderUITestState {
  // 0: no UI answers for a file component (the dictionary's entry is passed over); 1: a UI answers.
  std::atomic<int> available{0};
  // How often a file component was asked for the UI interface (with the UI available or not).
  std::atomic<int> queries{0};
  std::atomic<int> inits{0};          // InitProviderUI calls
  std::atomic<int> notifications{0};  // NotifySelectionStart calls
  std::atomic<int> liveUIs{0};        // UI objects alive

  std::mutex mutex;  // guards what follows
  // The arguments of the last InitProviderUI.
  VELBatchContext* lastContext = nullptr;
  std::string lastName;
  VELBaseUnknown* lastProvider = nullptr;
  // The meta class and class name of every component asked for the UI, in order.
  std::vector<const VELMetaClass*> askedMetas;
  std::vector<std::string> askedClasses;

  // Back to the state after loading: no UI, nothing counted or recorded.
  void Reset() {
    available = 0;
    queries = 0;
    inits = 0;
    notifications = 0;
    std::lock_guard lock(mutex);
    lastContext = nullptr;
    lastName.clear();
    lastProvider = nullptr;
    askedMetas.clear();
    askedClasses.clear();
  }
};

// Exported by the module (extern "C"): PLMBatchProviderUITestState* PLMBatchProviderUITestModuleState();
inline constexpr const char* kUITestStateSymbol = "PLMBatchProviderUITestModuleState";

// The component class for which the module registers its UI: the provider's companion component.
inline constexpr const char* kFileCompClass = "PLMBatchProviderFileComp";
