/*
 * Records which implementation class offers which interface, and answers from that record.
 * Register files each entry twice under one mutex: by implementation for look-ups, and in
 * registration order for listing. A look-up climbs from a class through its bases, so a derived
 * class's entry comes before an inherited one. CreateInstance by late type gets candidate classes
 * from the meta class store and runs the same look-up on each.
 */
#include "VELDictionary.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "VELDictionaryLookup.h"
#include "VELMetaClassStore.h"

namespace {

struct Entry {
  const VELMetaClass* implMeta;
  const VELMetaClass* interfaceMeta;
  VELTieCreateFunction create;
  VELConditionFunction condition;
};

struct Dictionary {
  std::mutex mutex;
  std::vector<Entry> inRegistrationOrder;
  std::unordered_map<const VELMetaClass*, std::vector<Entry>> byImplementation;
};

// Never destroyed: components may be asked for interfaces until the very end of the process.
Dictionary& TheDictionary() {
  static Dictionary* dictionary = new Dictionary;
  return *dictionary;
}

}  // namespace

bool VELFillDictionary::Register(const VELMetaClass* iImplMeta, const VELMetaClass* iInterfaceMeta,
                                 VELTieCreateFunction iCreate, VELConditionFunction iCondition,
                                 int /*iMode*/) {
  // The look-up dereferences GetInterfaceId() without a test, so an interface without an
  // identifier must not get in.
  if (!iImplMeta || !iInterfaceMeta || !iInterfaceMeta->GetInterfaceId() || !iCreate) return false;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  std::vector<Entry>& entries = dictionary.byImplementation[iImplMeta];
  for (const Entry& entry : entries) {
    // The first entry for a pair stays; a second is refused even if its creation function or
    // condition differs.
    if (entry.interfaceMeta == iInterfaceMeta) return false;
  }
  const Entry entry{iImplMeta, iInterfaceMeta, iCreate, iCondition};
  entries.push_back(entry);
  dictionary.inRegistrationOrder.push_back(entry);
  return true;
}

namespace qzy::internal {

VELTieCreateFunction LookupTieCreation(const VELMetaClass* iImplMeta, const VELIID& iIID,
                                       VELBaseUnknown* iComponent) {
  for (const VELMetaClass* meta = iImplMeta; meta; meta = meta->GetBaseMetaObject()) {
    std::vector<Entry> candidates;
    {
      Dictionary& dictionary = TheDictionary();
      std::lock_guard lock(dictionary.mutex);
      const auto found = dictionary.byImplementation.find(meta);
      // Leaving the block here also releases the lock before the walk moves on to the base.
      if (found == dictionary.byImplementation.end()) continue;
      for (const Entry& entry : found->second) {
        // Copied, because another thread may register an entry and reallocate the vector once the
        // lock is released.
        if (*entry.interfaceMeta->GetInterfaceId() == iIID) candidates.push_back(entry);
      }
    }
    // Conditions are asked outside the lock: they may query the component.
    for (const Entry& entry : candidates) {
      // If every candidate's condition answers 0, the walk goes on: a refused entry of a derived
      // class can still give way to one of its base.
      if (!entry.condition || !iComponent || entry.condition(iComponent)) return entry.create;
    }
  }
  return nullptr;
}

}  // namespace qzy::internal

VELTieCreateFunction VELDictionary::Find(const VELMetaClass* iImplMeta, const VELIID& iIID) {
  return qzy::internal::LookupTieCreation(iImplMeta, iIID, nullptr);
}

HRESULT VELDictionary::CreateInstance(const char* iLateType, const VELIID& iIID, void** oObject) {
  if (!oObject) return E_INVALIDARG;
  *oObject = nullptr;
  // Several classes may share a late type; the first created one that offers the interface, itself
  // or through a base, is used.
  for (const VELMetaClass* meta : VELMetaClassStore::WithLateType(iLateType)) {
    const VELTieCreateFunction create = qzy::internal::LookupTieCreation(meta, iIID, nullptr);
    if (!create) continue;
    // With no component to attach to, create has to supply the implementation object too.
    VELBaseUnknown* created = create(nullptr, nullptr);
    // A failed creation ends the search; later classes with the same late type are not tried.
    if (!created) return E_OUTOFMEMORY;
    *oObject = created;
    return S_OK;
  }
  return E_NOINTERFACE;
}

VELBaseUnknown* VELDictionary::CreateInstance(const char* iLateType, const char* iInterfaceName) {
  const VELMetaClass* interfaceMeta = VELMetaClass::Find(iInterfaceName);
  if (!interfaceMeta || !interfaceMeta->GetInterfaceId()) return nullptr;
  void* created = nullptr;
  if (FAILED(CreateInstance(iLateType, *interfaceMeta->GetInterfaceId(), &created))) return nullptr;
  return static_cast<VELBaseUnknown*>(created);
}

std::vector<std::string> VELDictionary::ListImplementations(const char* iInterfaceName) {
  std::vector<std::string> lateTypes;
  if (!iInterfaceName) return lateTypes;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard lock(dictionary.mutex);
  for (const Entry& entry : dictionary.inRegistrationOrder) {
    if (std::strcmp(entry.interfaceMeta->GetClassName(), iInterfaceName) != 0) continue;
    const std::string lateType = entry.implMeta->GetLateType();
    if (lateType.empty()) continue;  // a class without late type cannot be created by name
    bool known = false;
    // A linear search keeps the order of first registration: late types A, B, A are listed as A,
    // B.
    for (const std::string& listed : lateTypes) known = known || listed == lateType;
    if (!known) lateTypes.push_back(lateType);
  }
  return lateTypes;
}
