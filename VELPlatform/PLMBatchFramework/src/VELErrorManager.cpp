// The error manager: notifications in order, and the HTML form of the last one.
#include "VELErrorManager.h"

#include "VELFatalError.h"
#include "VELHtmlText.h"

void VELErrorManager::Add(VELNotification iNotification) {
  _notifications.push_back(std::move(iNotification));
}

const VELNotification& VELErrorManager::Get(int iIndex) const {
  VELCheck(iIndex >= 1 && iIndex <= Count(), "VELErrorManager::Get: index in [1, Count()]");
  return _notifications[static_cast<std::size_t>(iIndex - 1)];
}

// The name, one line break, then the texts one after the other (the texts bring their own "<BR>").
VELUnicodeString VELErrorManager::GetLastHTMLMessage() const {
  if (_notifications.empty()) return {};
  const VELNotification& last = _notifications.back();
  std::u16string html;
  VELAppendEscapedHtml(html, last.name.Utf16());
  html += u"<BR>";
  for (int i = 1; i <= last.texts.Size(); ++i) VELAppendEscapedHtml(html, last.texts[i].Utf16());
  return VELUnicodeString(std::move(html));
}
