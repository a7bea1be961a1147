// SetErrorNotif: records a notification whose code the catalog decides.
#include "PLMBatchErrorServices.h"

#include "VELCatalogs.h"

HRESULT PLMBatchErrorServices::SetErrorNotif(VELErrorManager* iManager, VELUnicodeString iName, int& oCode,
                                             VELListValVELUnicodeString iKinds,
                                             VELListValVELUnicodeString iExtras,
                                             VELListValVELUnicodeString iTexts, void* /*iReserved*/,
                                             int /*iFlags*/) {
  if (!iManager || iName.IsEmpty()) return E_INVALIDARG;
  // The lists are parallel, entry by entry, so lists of unequal length are refused before anything
  // is recorded or oCode is set.
  if (iKinds.Size() != iExtras.Size() || iKinds.Size() != iTexts.Size()) return E_INVALIDARG;

  // For a name "DiskFull" the key is "Fatal_PLMBATCH_DiskFull.LongHelp1". Only its presence in the
  // catalog counts, and its text is not read here: a name without such a key gives a warning.
  const VELString fatalKey("Fatal_PLMBATCH_" + iName.ToUtf8() + ".LongHelp1");
  const int code = VELCatalogs::HasKey(fatalKey, VELString("VELErrorReporter_PLMBATCH"))
                       ? VELNotificationCode_Fatal
                       : VELNotificationCode_Warning;
  VELNotification notification;
  notification.name = std::move(iName);
  notification.code = code;
  notification.kinds = std::move(iKinds);
  notification.extras = std::move(iExtras);
  notification.texts = std::move(iTexts);
  iManager->Add(std::move(notification));
  // The code comes from the local value because the notification has been moved into the manager
  // by now.
  oCode = code;
  return S_OK;
}
