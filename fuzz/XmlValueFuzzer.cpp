// XML value encoding: decoding gives back exactly what was encoded, whatever the text (lone surrogates
// included); the encoded text carries no markup character; decoding any text never lengthens it; the
// UTF-8 conversions always give valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "PLMBatchInfraServices.h"

namespace {

// True when every '&' of the text starts one of the five entities and no other markup character is left.
bool OnlyEntities(std::u16string_view iText) {
  static constexpr std::u16string_view kEntities[] = {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;"};
  for (std::size_t i = 0; i < iText.size(); ++i) {
    const char16_t c = iText[i];
    if (c == u'<' || c == u'>' || c == u'"' || c == u'\'') return false;
    if (c != u'&') continue;
    bool known = false;
    for (std::u16string_view entity : kEntities) known = known || iText.substr(i, entity.size()) == entity;
    if (!known) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  // The same bytes as UTF-16 code units and as UTF-8 text.
  const std::u16string units = fuzzcheck::CodeUnits(iData, iSize);
  const std::string_view bytes(reinterpret_cast<const char*>(iData), iSize);
  for (const VELUnicodeString& original : {VELUnicodeString(units), VELUnicodeString(bytes)}) {
    VELUnicodeString encoded = original;
    fuzzcheck::Check(PLMBatchInfraServices::EncodeValueforXML(encoded) == S_OK, "encoding answers S_OK");
    fuzzcheck::Check(OnlyEntities(encoded.Utf16()), "the encoded text holds no markup character");
    VELUnicodeString decoded = encoded;
    fuzzcheck::Check(PLMBatchInfraServices::DecodeValueFromXML(decoded) == S_OK, "decoding answers S_OK");
    fuzzcheck::Check(decoded.Utf16() == original.Utf16(), "decoding gives back what was encoded");

    VELUnicodeString any = original;
    PLMBatchInfraServices::DecodeValueFromXML(any);
    fuzzcheck::Check(any.GetLengthInChar() <= original.GetLengthInChar(), "decoding never lengthens a text");
    fuzzcheck::Check(fuzzcheck::IsValidUtf8(encoded.ToUtf8()), "the UTF-8 form is valid UTF-8");
  }
  return 0;
}
