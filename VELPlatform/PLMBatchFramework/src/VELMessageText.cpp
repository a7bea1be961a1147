/*
 * Fills numbered parameters into a message template, and builds a template for messages that have
 * none.
 */
#include "VELMessageText.h"

std::u16string VELSubstituteParameters(const std::u16string& iTemplate, int iCount,
                                       const VELUnicodeString* iParameters) {
  if (!iParameters) iCount = 0;
  std::u16string text;
  text.reserve(iTemplate.size());
  const std::size_t size = iTemplate.size();
  for (std::size_t i = 0; i < size; ++i) {
    // The first digit must be 1 to 9, so "/p0" and "/p01" stay as written.
    if (iTemplate[i] == u'/' && i + 2 < size && iTemplate[i + 1] == u'p' && iTemplate[i + 2] >= u'1' &&
        iTemplate[i + 2] <= u'9') {
      std::size_t end = i + 2;
      long number = 0;
      // Reading stops once the number exceeds iCount. With 12 parameters "/p12" is the twelfth,
      // not the first followed by "2"; with 2 it stays as text.
      while (end < size && iTemplate[end] >= u'0' && iTemplate[end] <= u'9' && number <= iCount) {
        number = number * 10 + (iTemplate[end] - u'0');
        ++end;
      }
      if (number <= iCount && (end == size || iTemplate[end] < u'0' || iTemplate[end] > u'9')) {
        text += iParameters[number - 1].Utf16();
        // The loop's own increment then lands on the character after the number.
        i = end - 1;
        continue;
      }
    }
    text += iTemplate[i];
  }
  return text;
}

std::u16string VELFallbackTemplate(const std::string& iLabel, int iCount) {
  std::string text = iLabel;
  // Label "Message 70" with two parameters gives "Message 70 /p1 /p2", so substitution still shows
  // the values.
  for (int i = 1; i <= iCount; ++i) text += " /p" + std::to_string(i);
  return VELUnicodeString(text).Utf16();
}
