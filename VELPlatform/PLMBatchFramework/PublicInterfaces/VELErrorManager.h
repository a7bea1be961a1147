// VELErrorManager: the notifications of a batch, kept in order.
#pragma once

#include <vector>

#include "PLMBatchFrameworkExport.h"
#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

struct VELNotification {
  VELUnicodeString name;
  int code = 0;
  VELListValVELUnicodeString kinds, extras, texts;
};

class VEL_BATCH_EXPORT VELErrorManager {
 public:
  void Add(VELNotification iNotification);
  int Count() const { return static_cast<int>(_notifications.size()); }
  // 1-based; out of range is a fatal error.
  const VELNotification& Get(int iIndex) const;
  const std::vector<VELNotification>& All() const { return _notifications; }
  // The last notification as HTML: its name and texts, every character escaped except the "<BR>" line
  // break that begins a text (the one its sender puts between entries), so that a file name can never
  // inject markup, not even a "<BR>". "" when there is none.
  VELUnicodeString GetLastHTMLMessage() const;
  void Clear() { _notifications.clear(); }

 private:
  std::vector<VELNotification> _notifications;
};
