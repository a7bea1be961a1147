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

// The name, one line break, then the texts one after the other. The "<BR>" that begins a text is the line
// break its sender puts between entries and stays markup; the rest of the text is escaped whole, so a
// "<BR>" inside a file name is shown, not obeyed.
VELUnicodeString VELErrorManager::GetLastHTMLMessage() const {
  if (_notifications.empty()) return {};
  constexpr std::u16string_view kBreak = u"<BR>";
  const VELNotification& last = _notifications.back();
  std::u16string html;
  VELAppendEscapedHtml(html, last.name.Utf16());
  html += kBreak;
  for (int i = 1; i <= last.texts.Size(); ++i) {
    std::u16string_view text = last.texts[i].Utf16();
    if (text.starts_with(kBreak)) {
      html += kBreak;
      text.remove_prefix(kBreak.size());
    }
    VELAppendEscapedHtml(html, text);
  }
  return VELUnicodeString(std::move(html));
}
