// VELToken: cuts a string into the parts between separator characters, one part per call.
#pragma once

#include "VELSystemExport.h"
#include "VELUnicodeString.h"

class VEL_SYSTEM_EXPORT VELToken {
 public:
  // iMode is reserved (pass 0).
  VELToken(const VELUnicodeString& iText, int iMode = 0);

  // The next part ending at any character of iSeparators, in order; empty parts (two separators in a row,
  // or a separator at either end) are skipped, so an empty result means that no part is left. When
  // oSeparator is not null it receives the separator that ended the part (0 at the end of the text).
  VELUnicodeString GetNextToken(const VELUnicodeString& iSeparators, char16_t* oSeparator = nullptr);

 private:
  VELUnicodeString _text;
  int _position = 0;
};
