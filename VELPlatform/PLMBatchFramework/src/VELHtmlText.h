// HTML escaping of notification texts.
#pragma once

#include <string>
#include <string_view>

// Appends iText to ioHtml with & < > " ' escaped: the text is never markup.
void VELAppendEscapedHtml(std::u16string& ioHtml, std::u16string_view iText);
