#include "PLMBatchSavePlan.h"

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

VELUnicodeString PLMBatchBackUpBaseName(const VELUnicodeString& iName) {
  return iName + ".DLC." + VELTime().ConvertToString("%Y.%m.%d_%H.%M.%S", 0);
}
