// XML value encoding: the five predefined entities, and back.
#include <array>
#include <string_view>

#include "PLMBatchInfraServices.h"

namespace {

struct Entity {
  char16_t character;
  std::u16string_view name;
};

// No encoded form is a prefix of another, so at most one entry can match at a position and the
// order of the table doesn't affect the result.
constexpr std::array<Entity, 5> kEntities = {{
    {u'&', u"&amp;"},
    {u'<', u"&lt;"},
    {u'>', u"&gt;"},
    {u'"', u"&quot;"},
    {u'\'', u"&apos;"},
}};

}  // namespace

// Each source character is looked at once and the output goes to a separate buffer, so the
// ampersand of an inserted entity is not encoded again: "a<b" becomes "a&lt;b". ioText is replaced
// only after the loop, because the loop still reads its text.
HRESULT PLMBatchInfraServices::EncodeValueforXML(VELUnicodeString& ioText) {
  const std::u16string& text = ioText.Utf16();
  std::u16string encoded;
  encoded.reserve(text.size());
  for (char16_t c : text) {
    bool replaced = false;
    for (const Entity& entity : kEntities) {
      if (c == entity.character) {
        encoded += entity.name;
        replaced = true;
        break;
      }
    }
    if (!replaced) encoded += c;
  }
  ioText = VELUnicodeString(std::move(encoded));
  return S_OK;
}

// One pass from left to right, so that "&amp;lt;" gives back "&lt;" as its encoding came from.
HRESULT PLMBatchInfraServices::DecodeValueFromXML(VELUnicodeString& ioText) {
  const std::u16string_view text(ioText.Utf16());
  std::u16string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == u'&') {
      for (const Entity& entity : kEntities) {
        // substr shortens its result at the end of the text, so a cut-off "&am" compares unequal
        // instead of reading past the end.
        if (text.substr(i, entity.name.size()) == entity.name) {
          decoded += entity.character;
          i += entity.name.size();
          replaced = true;
          break;
        }
      }
    }
    // An ampersand that begins none of the five forms, as in "&#39;", is copied as it stands.
    if (!replaced) decoded += text[i++];
  }
  ioText = VELUnicodeString(std::move(decoded));
  return S_OK;
}
