// The object modeler's guard and the creation of meta classes on first use under it.
#include <mutex>

#include "VELTieServices.h"

namespace qzy::internal {

namespace {

// Recursive: a meta class created under the guard may need its base created under the guard too.
std::recursive_mutex& GuardMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

}  // namespace

om_guard::om_guard() {
  GuardMutex().lock();
}

om_guard::~om_guard() {
  GuardMutex().unlock();
}

const VELMetaClass* OnFirstUse(std::atomic<const VELMetaClass*>& ioSlot, CreateMetaFunction iCreate) {
  if (const VELMetaClass* meta = ioSlot.load(std::memory_order_acquire)) return meta;
  om_guard guard;
  const VELMetaClass* meta = ioSlot.load(std::memory_order_relaxed);
  if (!meta) {
    meta = iCreate();
    ioSlot.store(meta, std::memory_order_release);
  }
  return meta;
}

}  // namespace qzy::internal
