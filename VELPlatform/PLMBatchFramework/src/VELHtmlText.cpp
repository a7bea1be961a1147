#include "VELHtmlText.h"

#include <string_view>

void VELAppendEscapedHtml(std::u16string& ioHtml, const std::u16string& iText) {
  constexpr std::u16string_view kBreak = u"<BR>";
  const std::u16string_view text(iText);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kBreak.size()) == kBreak) {
      ioHtml += kBreak;
      i += kBreak.size() - 1;
      continue;
    }
    switch (text[i]) {
      case u'&':
        ioHtml += u"&amp;";
        break;
      case u'<':
        ioHtml += u"&lt;";
        break;
      case u'>':
        ioHtml += u"&gt;";
        break;
      case u'"':
        ioHtml += u"&quot;";
        break;
      case u'\'':
        ioHtml += u"&#39;";
        break;
      default:
        ioHtml += text[i];
    }
  }
}
