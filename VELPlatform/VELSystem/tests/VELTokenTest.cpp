/*
 * Checks that VELToken walks through a text, returning one non-empty part per call along with the
 * separator that ended it. An empty part means the end, and further calls keep returning it.
 */
#include "VELToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

TEST(VELToken, GivesTheNonEmptyPartsThenAnEmptyString) {
  struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string> parts;
    std::u16string endedBy;  // the separator reported after each part
  };
  // The s suffix keeps the trailing NUL, which is the separator reported when the text itself ends
  // a part. In "\\a\\b\" the doubled backslashes make no empty parts, and "b" is ended by a
  // backslash.
  const Case cases[] = {
      {"C:\\data\\in\\a.model", "\\", {"C:", "data", "in", "a.model"}, u"\\\\\\\0"s},
      {"\\\\a\\\\b\\", "\\", {"a", "b"}, u"\\\\"},
      {"a,b;c", ",;", {"a", "b", "c"}, u",;\0"s},
      {"abc", "", {"abc"}, u"\0"s},
      {"", "\\", {}, u""},
      {"\\\\\\", "\\", {}, u""},
      {"x\xF0\x9F\x98\x80y", "\\", {"x\xF0\x9F\x98\x80y"}, u"\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VELToken token(c.text, 0);
    std::vector<std::string> parts;
    std::u16string endedBy;
    for (;;) {
      // Starts as a character no case expects, so a separator left unwritten shows up.
      char16_t separator = u'?';
      const VELUnicodeString part = token.GetNextToken(c.separators, &separator);
      if (part.IsEmpty()) {
        EXPECT_EQ(separator, u'\0');
        break;
      }
      parts.push_back(part.ToUtf8());
      endedBy.push_back(separator);
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(endedBy, c.endedBy);
    EXPECT_TRUE(token.GetNextToken(c.separators).IsEmpty());  // stays at the end
  }
}

TEST(VELToken, SeparatorsMayChangeBetweenCalls) {
  VELToken token("key=a,b", 0);
  EXPECT_EQ(token.GetNextToken("="), "key");
  EXPECT_EQ(token.GetNextToken(","), "a");
  EXPECT_EQ(token.GetNextToken(","), "b");
}

}  // namespace
