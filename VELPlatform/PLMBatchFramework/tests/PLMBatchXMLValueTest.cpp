// XML value encoding and decoding.
#include <gtest/gtest.h>

#include "PLMBatchInfraServices.h"
#include "PLMBatchTestPrinting.h"

namespace {

// Encodes and decodes text in place through PLMBatchInfraServices and checks that decoding gives
// back what was encoded. The two helpers also require S_OK on every call, even where decoding
// meets text that is no entity.
VELUnicodeString Encoded(const char* iText) {
  VELUnicodeString text(iText);
  EXPECT_EQ(PLMBatchInfraServices::EncodeValueforXML(text), S_OK);
  return text;
}

VELUnicodeString Decoded(const char* iText) {
  VELUnicodeString text(iText);
  EXPECT_EQ(PLMBatchInfraServices::DecodeValueFromXML(text), S_OK);
  return text;
}

TEST(PLMBatchXMLValue, EncodingGivesTheFiveEntities) {
  EXPECT_EQ(Encoded("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(Encoded("plain text"), "plain text");
  // An ampersand is encoded even where it already starts an entity; otherwise decoding would turn
  // the original "&amp;" into "&".
  EXPECT_EQ(Encoded("&amp;"), "&amp;amp;");
}

TEST(PLMBatchXMLValue, DecodingUndoesEncodingForEveryString) {
  const char* const cases[] = {
      "",
      "plain",
      "a&b",
      "<tag attr=\"v\">'x'</tag>",
      "&amp;",
      "&lt;already&gt; encoded",
      "&&;;&",
      "&lt",
      "C:\\in & out\\<a>.model",
      "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 & \xC3\xA9",
      "\\ DEFAULT \\|C:\\a|C:\\b",
  };
  for (const char* original : cases) {
    VELUnicodeString text(original);
    PLMBatchInfraServices::EncodeValueforXML(text);
    // The ampersand is left out of this search because the entities themselves contain it.
    for (char special : std::string("<>\"'")) {
      EXPECT_EQ(text.ToUtf8().find(special), std::string::npos) << original;
    }
    PLMBatchInfraServices::DecodeValueFromXML(text);
    EXPECT_EQ(text, original);
  }
}

// Decoding is a single pass whose output is not read again: "&amp;lt;" gives "&lt;" and not "<".
// An ampersand that starts none of the five entities stays, and the scan goes on right after it,
// so "a&&lt;b" still gives "a&<b".
TEST(PLMBatchXMLValue, DecodingLeavesWhatIsNoEntity) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&amp;lt;", "&lt;"},
      {"&nbsp;", "&nbsp;"},          // unknown entity
      {"&#39;", "&#39;"},            // character reference: not one of the five
      {"x &lt y", "x &lt y"},        // unterminated
      {"trailing &", "trailing &"},  // a lone ampersand at the end
      {"&LT;", "&LT;"},              // entities are case sensitive
      {"a&&lt;b", "a&<b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.input), c.expected) << c.input;
}

}  // namespace
