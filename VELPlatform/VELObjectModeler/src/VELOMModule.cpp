#include "VELOMModule.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct ModuleRecord {
  std::mutex mutex;
  std::vector<VELOMModule*> pending;  // constructed, entries not yet run
  // Held while entries run, so that a caller returns only once every entry recorded before it ran,
  // even when another thread took them. Recursive: an entry may load another module.
  std::recursive_mutex running;
};

// Never destroyed: module objects are destroyed at exit, after the objects of this library may be.
ModuleRecord& TheRecord() {
  static ModuleRecord* record = new ModuleRecord;
  return *record;
}

}  // namespace

VELOMModule::VELOMModule(const VELOMModuleInfo& iInfo) : _info(iInfo) {
  ModuleRecord& record = TheRecord();
  std::lock_guard lock(record.mutex);
  record.pending.push_back(this);
}

VELOMModule::~VELOMModule() {
  ModuleRecord& record = TheRecord();
  std::lock_guard lock(record.mutex);
  std::erase(record.pending, this);
}

int VELOMModule::RunPendingRegistrations() {
  ModuleRecord& record = TheRecord();
  std::lock_guard running(record.running);
  int ran = 0;
  for (;;) {
    std::vector<VELOMModule*> modules;
    {
      std::lock_guard lock(record.mutex);
      modules.swap(record.pending);
    }
    if (modules.empty()) return ran;
    for (VELOMModule* module : modules) {
      if (module->_registered) continue;
      module->_registered = true;
      // The end bound is excluded; on PE it is the group's closing null word, so nothing is lost.
      for (const VELRegistrationEntry* word = module->_info.first; word && word < module->_info.last;
           ++word) {
        if (!*word) continue;  // the null words that open and close a PE section, and its padding
        (*word)();
        ++ran;
      }
    }
  }
}
