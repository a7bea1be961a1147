/*
 * Answers whether the caller may read or write a file, from the path stored in the descriptor.
 * CreateFileDescriptor makes a descriptor only for a path that is a regular file at that moment;
 * GetAccessRight later asks the file system again, so it can fail for a file that has gone since.
 */
#include "VELFileDescriptor.h"

#include "VELDocumentsMeta.h"
#include "VELOS.h"

namespace {

constexpr int kReadAccess = 4;
constexpr int kWriteAccess = 2;
constexpr VELLibStatus kGranted = 0;
constexpr VELLibStatus kDenied = 1;

}  // namespace

VELFileDescriptor::VELFileDescriptor(const VELUnicodeString& iPath) : _path(iPath) {}

VELUnicodeString VELFileDescriptor::GetPath() const {
  return _path;
}

HRESULT VELFileDescriptor::GetAccessRight(int iMode, VELLibStatus& oStatus) {
  // Set before any check, so a caller that ignores a failing result still sees the right as
  // denied.
  oStatus = kDenied;
  // Only 4, 2 and their union 6 are accepted; 0, or 6 with a further bit such as 7, gives
  // E_INVALIDARG.
  if (iMode != kReadAccess && iMode != kWriteAccess && iMode != (kReadAccess | kWriteAccess)) {
    return E_INVALIDARG;
  }
  // Asked afresh each time: rights may have changed since the descriptor was made. A granted read right
  // needs one access check; anything else is looked at in full.
  const std::string path = _path.ToUtf8();
  if (iMode == kReadAccess && velos::MayRead(path)) {
    oStatus = kGranted;
    return S_OK;
  }
  const velos::AccessChecks checks = iMode == kReadAccess    ? velos::AccessChecks::Read
                                     : iMode == kWriteAccess ? velos::AccessChecks::Write
                                                             : velos::AccessChecks::ReadWrite;
  velos::EntryInfo info;
  // A path with nothing behind it is an error, not a refusal: S_OK with kDenied is kept for an
  // entry that exists.
  if (!velos::GetEntryInfo(path, info, checks).ok() || info.kind == velos::EntryKind::None) {
    return E_FAIL;
  }
  const bool readOk = (iMode & kReadAccess) == 0 || info.callerReadable;
  // A right that was not asked for counts as fulfilled. Writing needs both the caller's access and
  // the owner's write permission, so mode 6 on a file that is readable but not ownerWritable is
  // denied.
  const bool writeOk = (iMode & kWriteAccess) == 0 || (info.callerWritable && info.ownerWritable);
  oStatus = readOk && writeOk ? kGranted : kDenied;
  return S_OK;
}

HRESULT VELFileDescriptor::QueryInterface(const VELIID& iIID, void** oObject) {
  return veldoc::QueryOwnInterface<VELIFileDescriptor>(this, IID_VELIFileDescriptor, iIID, oObject);
}

const VELMetaClass* VELFileDescriptor::GetMetaObject() const {
  return MetaObject();
}

const VELMetaClass* VELFileDescriptor::MetaObject() {
  static const VELMetaClass* const meta =
      veldoc::ComponentMeta("VELFileDescriptor", sizeof(VELFileDescriptor));
  return meta;
}

HRESULT VELxPDMInternalDescriptor::CreateFileDescriptor(const VELUnicodeString& iPath,
                                                        VELIFileDescriptor*& oDescriptor) {
  oDescriptor = nullptr;
  velos::EntryInfo info;
  // Only the kind of the entry matters here, so no access check is requested: an unreadable file
  // still gets a descriptor, and its rights are answered later.
  if (iPath.IsEmpty() || !velos::GetEntryInfo(iPath.ToUtf8(), info, velos::AccessChecks::None).ok()) {
    return E_FAIL;
  }
  if (info.kind != velos::EntryKind::Regular) return E_FAIL;
  oDescriptor = new VELFileDescriptor(iPath);
  return oDescriptor != nullptr ? S_OK : E_OUTOFMEMORY;
}
