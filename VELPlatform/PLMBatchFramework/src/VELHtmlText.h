// HTML escaping of notification texts.
#pragma once

#include <string>

// Appends iText to ioHtml with & < > " ' escaped, except the "<BR>" line breaks, which stay markup.
void VELAppendEscapedHtml(std::u16string& ioHtml, const std::u16string& iText);
