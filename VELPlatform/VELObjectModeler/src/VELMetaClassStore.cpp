/*
 * Creates meta classes and finds them by name or late type. One mutex guards both the name index
 * and the creation-order list, and Retrieve adds each new meta class to both while holding it, so
 * the two always agree.
 */
#include "VELMetaClassStore.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "VELGUIDHash.h"

namespace {

struct Store {
  std::mutex mutex;
  std::unordered_map<std::string, const VELMetaClass*> byName;
  std::vector<const VELMetaClass*> inCreationOrder;
};

// Never destroyed: modules may ask for their meta classes until the very end of the process.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

}  // namespace

const VELMetaClass* VELMetaClassStore::Retrieve(qzy::internal::MetaClassDescription iDescription) {
  if (iDescription.className.empty()) return nullptr;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  // One step finds the name or reserves its slot, so two threads cannot both create the same
  // class.
  auto [slot, isNew] = store.byName.try_emplace(iDescription.className, nullptr);
  if (!isNew) return slot->second;
  // Computed before iDescription is moved into the new Data, which takes the name with it.
  const VELGUID classId = qzy::internal::GuidFromName(iDescription.className);
  auto* meta = new VELMetaClass(new VELMetaClass::Data{std::move(iDescription), classId});
  slot->second = meta;
  store.inCreationOrder.push_back(meta);
  return meta;
}

const VELMetaClass* VELMetaClassStore::Find(const char* iClassName) {
  if (!iClassName) return nullptr;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  const auto found = store.byName.find(iClassName);
  return found == store.byName.end() ? nullptr : found->second;
}

std::vector<const VELMetaClass*> VELMetaClassStore::WithLateType(const char* iLateType) {
  // Returned as a separate list, so callers can go through it after the lock is released.
  std::vector<const VELMetaClass*> result;
  if (!iLateType || !*iLateType) return result;
  Store& store = TheStore();
  std::lock_guard lock(store.mutex);
  for (const VELMetaClass* meta : store.inCreationOrder) {
    if (meta->_data->description.lateType == iLateType) result.push_back(meta);
  }
  return result;
}
