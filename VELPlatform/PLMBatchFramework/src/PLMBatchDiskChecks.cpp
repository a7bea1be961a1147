// CheckIfFile and CheckIfDirectory: one look at the entry through the OS back-end each.
#include "PLMBatchFailureReason.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"

HRESULT PLMBatchInfraServices::CheckIfFile(const VELUnicodeString& iPath, int& oState, int iMode,
                                           int /*iReserved*/) {
  oState = 0;
  velos::EntryInfo info;
  // Only mode 2 looks at the caller's write access.
  const velos::Status status = velos::GetEntryInfo(
      iPath.ToUtf8(), info, iMode == 2 ? velos::AccessChecks::Write : velos::AccessChecks::None);
  if (!status.ok()) {
    PLMBatchRecordFailure(status.message);
    return E_FAIL;
  }
  // Anything there that is not a directory is a file: a FIFO or a device is refused later as no document.
  if (info.kind == velos::EntryKind::None || info.kind == velos::EntryKind::Directory) return S_OK;
  if (iMode == 2) {
    oState = info.ownerWritable && info.callerWritable ? 1 : -1;
  } else {
    oState = 1;
  }
  return S_OK;
}

int PLMBatchInfraServices::CheckIfDirectory(const VELUnicodeString& iPath) {
  velos::EntryInfo info;
  const velos::Status status = velos::GetEntryInfo(iPath.ToUtf8(), info, velos::AccessChecks::Write);
  if (!status.ok()) {
    PLMBatchRecordFailure(status.message);
    return 1;
  }
  if (info.kind != velos::EntryKind::Directory) return 1;
  return info.callerWritable ? 0 : 2;
}
