#include "PLMBatchSavePlan.h"

#include "PLMBatchInfraServices.h"
#include "VELTime.h"

PLMBatchSavePlan PLMBatchPlanSave(const PLMBatchSaveFacts& iFacts) {
  PLMBatchSavePlan plan;
  const bool present = FAILED(iFacts.outputResult) || iFacts.outputState != 0;
  const bool currentThere = iFacts.backUps && iFacts.currentState != 0;
  if (present && !iFacts.replacing) {
    plan.refusal = PLMBatchSaveMessage::kPresent;
  } else if (present && iFacts.outputState == -1) {
    plan.refusal = PLMBatchSaveMessage::kNotWritable;
    plan.backUpCurrentByCopy = currentThere;
  } else if (present) {
    plan.replaces = true;
    plan.keepReplaced = iFacts.backUps;
    plan.backUpCurrentByCopy = currentThere && !iFacts.outputIsCurrent;
  } else {
    plan.backUpCurrentByCopy = currentThere;
  }
  return plan;
}

HRESULT PLMBatchCopyAsPlanned(PLMBatchSaveFacts& ioFacts, PLMBatchSavePlan& ioPlan,
                              const PLMBatchSaveCopy& iCopy, const std::function<void()>& iReplacing,
                              VELUnicodeString& oKeptAs) {
  HRESULT result = S_OK;
  for (int attempt = 0; ioPlan.refusal == 0; ++attempt) {
    if (ioPlan.replaces && iReplacing) iReplacing();
    const bool keep = ioPlan.keepReplaced && (attempt > 0 || !iCopy.replacedBackedUp);
    if (ioPlan.noReplace()) {
      result = PLMBatchInfraServices::CopyOneFileToNewName(iCopy.sourceDir, iCopy.sourceName, iCopy.targetDir,
                                                           iCopy.targetName);
    } else if (keep) {
      result = PLMBatchInfraServices::CopyOneFileToDirBackingUp(
          iCopy.sourceDir, iCopy.sourceName, iCopy.targetDir, iCopy.targetName,
          PLMBatchBackUpBaseName(iCopy.targetName), oKeptAs);
    } else {
      result = PLMBatchInfraServices::CopyOneFileToDir(iCopy.sourceDir, iCopy.sourceName, iCopy.targetDir,
                                                       iCopy.targetName);
    }
    if (result != E_FILE_EXISTS || attempt == 2) break;
    ioFacts.outputResult = PLMBatchInfraServices::CheckIfFile(iCopy.output, ioFacts.outputState, 2, 0);
    // What took the name is present, whatever it is: a link or a folder too.
    if (SUCCEEDED(ioFacts.outputResult) && ioFacts.outputState == 0) ioFacts.outputState = 1;
    ioPlan = PLMBatchPlanSave(ioFacts);
  }
  return ioPlan.refusal == 0 ? result : S_OK;
}

VELUnicodeString PLMBatchBackUpBaseName(const VELUnicodeString& iName) {
  return iName + ".DLC." + VELTime().ConvertToString("%Y.%m.%d_%H.%M.%S", 0);
}
