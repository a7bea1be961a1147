// Notifications to a batch's error manager.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELErrorManager.h"
#include "VELListValVELUnicodeString.h"

// Codes that SetErrorNotif gives: a notification whose name has a "Fatal_PLMBATCH_<name>.LongHelp1" key in
// the catalog "VELErrorReporter_PLMBATCH" is fatal, any other is a warning.
inline constexpr int VELNotificationCode_Warning = 1;
inline constexpr int VELNotificationCode_Fatal = 2;

class VEL_BATCH_EXPORT PLMBatchErrorServices {
 public:
  // Records a notification with three lists of equal length (kinds, extras, texts) and sets oCode to its
  // code (above). E_INVALIDARG, with nothing recorded and oCode untouched, for a null manager, an empty
  // name or lists of different lengths. iReserved and iFlags are reserved (null, 0).
  static HRESULT SetErrorNotif(VELErrorManager* iManager, VELUnicodeString iName, int& oCode,
                               VELListValVELUnicodeString iKinds, VELListValVELUnicodeString iExtras,
                               VELListValVELUnicodeString iTexts, void* iReserved, int iFlags);
};
