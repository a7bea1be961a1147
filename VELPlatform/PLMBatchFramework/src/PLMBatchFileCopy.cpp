// One-file copies through the OS back-end's atomic copy.
#include <atomic>

#include "PLMBatchFailureReason.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"
#include "VELTrace.h"

namespace {

std::atomic<bool> gDurableCopies{false};

HRESULT Copy(const char* iOperation, const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName,
             const VELUnicodeString& iDstDir, const VELUnicodeString& iDstName, bool iNoReplace,
             const VELUnicodeString& iBackUpName = VELUnicodeString()) {
  const std::string srcName = iSrcName.ToUtf8();
  const std::string dstName = iDstName.ToUtf8();
  HRESULT result = S_OK;
  if (!velos::IsSafeComponent(srcName) || !velos::IsSafeComponent(dstName)) {
    const std::string& bad = velos::IsSafeComponent(srcName) ? dstName : srcName;
    PLMBatchRecordFailure("\"" + bad +
                          "\" is not one file name (empty, \".\", \"..\", a separator or too long)");
    result = E_INVALIDARG;
  } else if (dstName.rfind(velos::TempPrefix(), 0) == 0) {
    // A file written under the reserved prefix would be taken for a killed copy's leftover and removed.
    PLMBatchRecordFailure("\"" + dstName + "\" begins with " + velos::TempPrefix() +
                          ", which is reserved for the temporary files of copies");
    result = E_INVALIDARG;
  } else {
    velos::CopyOptions options;
    options.durable = gDurableCopies.load();
    options.noReplace = iNoReplace;
    bool kept = false;
    const velos::Status status =
        iBackUpName.IsEmpty() ? velos::CopyFile(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(), dstName, options)
                              : velos::CopyFileKeepingBackUp(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(),
                                                             dstName, iBackUpName.ToUtf8(), kept, options);
    if (status.ok()) return S_OK;
    PLMBatchRecordFailure(status.message);
    result = iBackUpName.IsEmpty() || kept ? E_FAIL : E_ABORT;
  }
  if (BatchTrace.IsActive()) BatchTraceWarning("%s-%s", iOperation, PLMBatchLastFailure().c_str());
  return result;
}

}  // namespace

HRESULT PLMBatchInfraServices::CopyOneFileToDir(const VELUnicodeString& iSrcDir,
                                                const VELUnicodeString& iSrcName,
                                                const VELUnicodeString& iDstDir,
                                                const VELUnicodeString& iDstName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToDir", iSrcDir, iSrcName, iDstDir, iDstName, false);
}

HRESULT PLMBatchInfraServices::CopyOneFileToNewName(const VELUnicodeString& iSrcDir,
                                                    const VELUnicodeString& iSrcName,
                                                    const VELUnicodeString& iDstDir,
                                                    const VELUnicodeString& iDstName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToNewName", iSrcDir, iSrcName, iDstDir, iDstName, true);
}

HRESULT PLMBatchInfraServices::CopyOneFileToDirKeepingBackUp(const VELUnicodeString& iSrcDir,
                                                             const VELUnicodeString& iSrcName,
                                                             const VELUnicodeString& iDstDir,
                                                             const VELUnicodeString& iDstName,
                                                             const VELUnicodeString& iBackUpName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToDirKeepingBackUp", iSrcDir, iSrcName, iDstDir, iDstName,
              false, iBackUpName);
}

void PLMBatchInfraServices::SetDurableCopies(bool iDurable) {
  gDurableCopies.store(iDurable);
}
