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

}  // namespace qzy::internal
