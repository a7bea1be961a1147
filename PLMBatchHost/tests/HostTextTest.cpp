// Names as the host shows them, and the names it proposes for a mistyped one.
#include <gtest/gtest.h>

#include <string>

#include "ShownText.h"
#include "Suggestion.h"

namespace plmbatch {
namespace {

TEST(ShownText, LinesNeverHoldARawControlCharacterOrInvalidUtf8) {
  // The valid flag speaks of the input, not of the line made from it: escaped controls are still
  // valid UTF-8, while replaced bytes mean that the input was not.
  struct Case {
    const char* what;
    std::string text, line;
    bool valid;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: \x85b would be
  // read as one escape. The text with the NUL gives its length, 3, or it would end after the a.
  const Case cases[] = {
      {"plain", "C:\\a b\\été.model", "C:\\a b\\été.model", true},
      {"line breaks and a tab", "a\nb\r\tc", "a\\nb\\r\\tc", true},
      {"escape and delete", "x\x1B[2J\x7F", "x\\x1B[2J\\x7F", true},
      {"C1 control and line separator",
       "a\xC2\x85"
       "b\xE2\x80\xA8"
       "c",
       "a\\u0085b\\u2028c", true},
      // The C1 controls end at U+009F; U+00A0 (a no-break space) and U+2027 are no line breaks: shown.
      {"first and last C1 control", "\xC2\x80|\xC2\x9F", "\\u0080|\\u009F", true},
      {"no-break space", "a\xC2\xA0|", "a\xC2\xA0|", true},
      {"paragraph separator", "a\xE2\x80\xA9|", "a\\u2029|", true},
      {"hyphenation point", "a\xE2\x80\xA7|", "a\xE2\x80\xA7|", true},
      {"controls of the direction",
       "a\xE2\x80\xAE"
       "ledom.exe\xE2\x81\xA6"
       "b\xE2\x80\x8F"
       "c\xD8\x9C"
       "d\xE2\x81\xA9",
       "a\\u202Eledom.exe\\u2066b\\u200Fc\\u061Cd\\u2069", true},
      {"next to them, not controls", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xD8\x9B",
       "\\u2029\xE2\x80\xAF\xE2\x81\xA5\xD8\x9B", true},
      {"invalid bytes", "BAD\xFF\xFE.model", "BAD\xEF\xBF\xBD\xEF\xBF\xBD.model", false},
      {"truncated sequence", "ok\xE2\x82", "ok\xEF\xBF\xBD", false},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineText(c.text), c.line) << c.what;
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
  }
  // The bytes FF, 61 and 01 give two lower-case digits each, with the leading zero kept.
  EXPECT_EQ(HexBytes("\xFF"
                     "a\x01"),
            "ff6101");
  EXPECT_EQ(HexBytes(""), "");
}

TEST(Suggestion, TheClosestNameWhenItIsNearEnough) {
  const std::vector<std::string> commands = {"run", "check", "tags"};
  const std::vector<std::string> tags = {"SaveBackUpData", "File_replace", "Rename_scope"};
  struct Case {
    const char* written;
    const std::vector<std::string>* known;
    const char* expected;
  };
  // One letter too many, one missing, two swapped or another case still find the name. With r two
  // of the three letters of run are missing, and Rename lacks half of Rename_scope: neither gets a
  // proposal.
  const Case cases[] = {
      {"runn", &commands, "run"},
      {"rn", &commands, "run"},
      {"chekc", &commands, "check"},
      {"TAGS", &commands, "tags"},
      {"xyz", &commands, ""},
      {"r", &commands, ""},
      {"SaveBackupData", &tags, "SaveBackUpData"},
      {"FileReplace", &tags, "File_replace"},
      {"Rename", &tags, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestName(c.written, *c.known), c.expected) << c.written;
}

}  // namespace
}  // namespace plmbatch
