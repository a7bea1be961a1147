/*
 * Escapes text for HTML in one pass, appending to what the caller has already built, so earlier
 * markup in the buffer is kept.
 */
#include "VELHtmlText.h"

void VELAppendEscapedHtml(std::u16string& ioHtml, std::u16string_view iText) {
  for (const char16_t c : iText) {
    switch (c) {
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
        // The numeric form is used because HTML 4 does not define "&apos;".
        ioHtml += u"&#39;";
        break;
      default:
        ioHtml += c;
    }
  }
}
