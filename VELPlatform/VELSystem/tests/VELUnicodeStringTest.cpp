/*
 * Exercises the UTF-16 string type: conversion to and from UTF-8, copies that share their text,
 * comparison, cutting, inserting, searching, replacing, upper-casing and number conversion.
 * Positions and lengths count UTF-16 units, so a character outside the BMP takes two, and many
 * cases check that such a pair is not split. Out-of-range positions are clamped instead of being
 * errors. ConvertToChar returns a cached narrow form that copies share, and several tests check
 * that it is remade after a change yet stays valid for an unchanged holder.
 */
#include "VELTestSystem.h"
#include "VELUnicodeString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// "a", U+1F600 (a surrogate pair), "b", "c".
const std::u16string kWithPair =
    u"a\xD83D\xDE00"
    u"bc";

// Each case is checked in both directions: the UTF-8 text must decode to the UTF-16 units, and a
// string built straight from those units must encode to the same bytes.
TEST(VELUnicodeStringUtf8, ValidTextRoundTrips) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"plain ASCII", u"plain ASCII"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},    // two-byte sequences
      {"\xE2\x82\xAC 5", u"\u20AC 5"},            // three bytes
      {"\xEF\xBF\xBF", u"\uFFFF"},                // last BMP code point
      {"x\xF0\x9F\x98\x80y", u"x\xD83D\xDE00y"},  // four bytes, a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},      // U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const VELUnicodeString text(c.utf8);
    EXPECT_EQ(text.Utf16(), c.utf16);
    EXPECT_STREQ(text.ConvertToChar(), c.utf8);
    EXPECT_EQ(text.ToUtf8(), c.utf8);
    EXPECT_EQ(VELUnicodeString(c.utf16).ToUtf8(), c.utf8);
  }
}

// ASCII is narrowed several units at a time: a wider character anywhere in a run, including the run's last
// units, must still come out whole and in place.
TEST(VELUnicodeStringUtf8, AWideCharacterAnywhereInARunOfAscii) {
  const struct {
    std::u16string utf16;
    std::string utf8;
  } wide[] = {
      {u"\u00E9", "\xC3\xA9"}, {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"}, {u"\x7F\u0080", "\x7F\xC2\x80"}};
  const std::u16string run = u"abcdefghij";
  for (const auto& w : wide) {
    // Runs up to and including the run's length of 10, so the wide character also stands first and
    // last.
    for (std::size_t at = 0; at <= run.size(); ++at) {
      SCOPED_TRACE(w.utf8 + " at " + std::to_string(at));
      const std::u16string utf16 = run.substr(0, at) + w.utf16 + run.substr(at);
      const std::string utf8 = "abcdefghij";
      const std::string expected = utf8.substr(0, at) + w.utf8 + utf8.substr(at);
      EXPECT_EQ(VELUnicodeString(utf16).ToUtf8(), expected);
      // Checks plain ASCII of each length from 0 to 10, so a leftover shorter than one step of the
      // narrowing is covered too.
      EXPECT_EQ(VELUnicodeString(utf16.substr(0, at)).ToUtf8(), utf8.substr(0, at));
    }
  }
}

TEST(VELUnicodeStringUtf8, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  // The number of replacements depends on how far a sequence could still have been valid. E2 82 is
  // a proper start cut short and becomes one, while E0 cannot be followed by 80, so E0 80 AF
  // becomes three. A byte that breaks a sequence is kept, like the "z" after F0 9F 98.
  const Case cases[] = {
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"overlong two-byte slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "ok\xE2\x82", u"ok\uFFFD"},
      {"truncated before ASCII", "\xF0\x9F\x98z", u"\uFFFDz"},
      {"byte that never occurs", "\xFF\xFE", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VELUnicodeString text(std::string_view{c.utf8});
    EXPECT_EQ(text.Utf16(), c.utf16);
    // What comes back out is well formed: every replacement is U+FFFD in UTF-8.
    EXPECT_EQ(VELUnicodeString(text.ToUtf8()).Utf16(), c.utf16);
  }
}

TEST(VELUnicodeStringUtf8, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  // In the last case the first high half is alone because another high half follows it. The second
  // one pairs with DE00 and must still come out as one four-byte character.
  const Case cases[] = {
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"a\xDC00z", "a\xEF\xBF\xBDz"},
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // halves in the wrong order
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(VELUnicodeString(c.utf16).ToUtf8(), c.utf8);
  }
}

TEST(VELUnicodeStringUtf8, ConvertToCharFollowsChanges) {
  VELUnicodeString text("abc");
  const char* first = text.ConvertToChar();
  // Compares pointers, not text: a second call without a change in between must return the same
  // buffer.
  EXPECT_EQ(first, text.ConvertToChar());  // cached while unchanged
  text.Append("\xC3\xA9");
  EXPECT_STREQ(text.ConvertToChar(), "abc\xC3\xA9");
  text = "new";
  EXPECT_STREQ(text.ConvertToChar(), "new");
  VELUnicodeString copy(text);
  copy.Insert(0, "re");
  EXPECT_STREQ(copy.ConvertToChar(), "renew");
  EXPECT_STREQ(text.ConvertToChar(), "new");
  VELUnicodeString moved(std::move(copy));
  EXPECT_STREQ(moved.ConvertToChar(), "renew");
  // A null pointer is accepted and gives an empty string.
  EXPECT_STREQ(VELUnicodeString(static_cast<const char*>(nullptr)).ConvertToChar(), "");
}

// Copies share their text: every change to one copy must leave the others as they were.
TEST(VELUnicodeStringCopies, AChangeToOneCopyLeavesTheOthers) {
  struct Case {
    const char* label;
    void (*change)(VELUnicodeString&);
    const char* changed;
  };
  // Each change runs on a string that shares its text and on one that does not. "Append itself"
  // passes the same object as target and argument, so its text must be read correctly while it
  // grows.
  const Case cases[] = {
      {"Append", [](VELUnicodeString& s) { s.Append("!"); }, "path!"},
      {"Append itself", [](VELUnicodeString& s) { s.Append(s); }, "pathpath"},
      {"Insert", [](VELUnicodeString& s) { s.Insert(0, "a "); }, "a path"},
      {"ReplaceSubString", [](VELUnicodeString& s) { s.ReplaceSubString("at", "ATH"); }, "pATHh"},
      {"ToUpper", [](VELUnicodeString& s) { s.ToUpper(); }, "PATH"},
      {"ConvertNumToString", [](VELUnicodeString& s) { s.ConvertNumToString(7); }, "7"},
      {"assign text", [](VELUnicodeString& s) { s = "other"; }, "other"},
      {"assign empty", [](VELUnicodeString& s) { s = VELUnicodeString(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const VELUnicodeString original("path");
    // Made before the copies, so they can share it. The pointer is compared again at the end to
    // show that the original's buffer was neither freed nor replaced.
    const char* narrow = original.ConvertToChar();
    VELUnicodeString copy(original), assigned;
    assigned = original;
    EXPECT_EQ(copy.ConvertToChar(), narrow);  // the narrow form is made once for all copies
    // At this point three strings hold the text. When assigned changes next, just the original is
    // left beside it, so separating is tested with both two sharers and one.
    c.change(copy);
    c.change(assigned);
    EXPECT_STREQ(copy.ConvertToChar(), c.changed);
    VELUnicodeString alone("path");  // its only holder: changed in place, its narrow form remade
    // Fills the cache before the change; a cached form that was not renewed would still read
    // "path" below.
    alone.ConvertToChar();
    c.change(alone);
    EXPECT_STREQ(alone.ConvertToChar(), c.changed);
    EXPECT_EQ(assigned.ToUtf8(), c.changed);
    EXPECT_EQ(original.ToUtf8(), "path");
    EXPECT_EQ(original.Utf16(), u"path");
    EXPECT_EQ(narrow, original.ConvertToChar());  // the original's narrow form stays valid
  }
}

TEST(VELUnicodeStringCompare, ExactEqualityCaseIncluded) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "ABC", false},
      {"abc", "abcd", false},
      {"a\xC3\xA9", "a\xC3\xA9", true},
      {"\xC3\xA9", "e", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " / " + c.right);
    const VELUnicodeString left(c.left), right(c.right);
    EXPECT_EQ(left == right, c.equal);
    EXPECT_EQ(left != right, !c.equal);
    EXPECT_EQ(left == c.right, c.equal);
    // Compare does not follow strcmp: equal texts give 2 and different ones 0, with no ordering in
    // the result.
    EXPECT_EQ(left.Compare(right), c.equal ? 2 : 0);
  }
}

TEST(VELUnicodeStringConcatenation, JoinsInOrder) {
  VELUnicodeString text("ab");
  EXPECT_EQ(text + VELUnicodeString("cd"), "abcd");
  EXPECT_EQ("x" + text, "xab");
  // The argument is the string being extended, so "ab" must become "abab" from the text it had at
  // the call.
  text.Append(text);
  EXPECT_EQ(text, "abab");
  text += "!";
  EXPECT_EQ(text, "abab!");
}

TEST(VELUnicodeStringSubString, ClampsAndKeepsPairsWhole) {
  struct Case {
    std::u16string text;
    int start, length;
    std::u16string expected;
  };
  // A negative start becomes 0 without shortening the length, so -3 with 2 gives "he". In
  // kWithPair the pair fills positions 1 and 2. A start of 2 moves back to 1 and the length counts
  // from there: length 1 ends inside the pair and gives nothing, length 2 gives the whole pair.
  const Case cases[] = {
      {u"hello", 1, 3, u"ell"},
      {u"hello", -3, 2, u"he"},
      {u"hello", 3, 100, u"lo"},
      {u"hello", 0, INT_MAX, u"hello"},
      {u"hello", 10, 2, u""},
      {u"hello", 1, -1, u""},
      {u"hello", 5, 0, u""},
      {kWithPair, 1, 2, u"\xD83D\xDE00"},
      {kWithPair, 0, 2, u"a"},  // the end would cut the pair
      {kWithPair, 2, 1, u""},   // the start moves back to the pair; its end cuts it
      {kWithPair, 2, 2, u"\xD83D\xDE00"},
      {kWithPair, 2, 100,
       u"\xD83D\xDE00"
       u"bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.length);
    EXPECT_EQ(VELUnicodeString(c.text).SubString(c.start, c.length).Utf16(), c.expected);
  }
}

TEST(VELUnicodeStringInsert, ClampsAndKeepsPairsWhole) {
  struct Case {
    std::u16string text;
    int position;
    std::u16string expected;
  };
  // Position 2 of kWithPair lies between the halves, so the text goes in before the pair, at 1.
  // Position 3 is already behind the pair and stays.
  const Case cases[] = {
      {u"hello", 0, u"Xhello"},
      {u"hello", 2, u"heXllo"},
      {u"hello", 5, u"helloX"},
      {u"hello", -4, u"Xhello"},
      {u"hello", 99, u"helloX"},
      {u"", 3, u"X"},
      {kWithPair, 2,
       u"aX\xD83D\xDE00"
       u"bc"},
      {kWithPair, 3,
       u"a\xD83D\xDE00X"
       u"bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    VELUnicodeString text(c.text);
    text.Insert(c.position, "X");
    EXPECT_EQ(text.Utf16(), c.expected);
  }
  VELUnicodeString self("ab");
  // Inserting a string into itself has to use its old text: "a", then "ab", then "b" gives "aabb".
  self.Insert(1, self);
  EXPECT_EQ(self, "aabb");
}

TEST(VELUnicodeStringSearch, ForwardsAndBackwardsWithClamping) {
  struct Case {
    std::u16string text, needle;
    int from, mode, expected;
  };
  // Mode 1 searches forwards and -1 backwards. The start limits where a match may begin, not where
  // it ends, so backwards from 4 finds "bc" at 4 and from 3 finds it at 1. A negative start means
  // the beginning when going forwards and the end when going backwards. An empty needle matches at
  // the clamped start, so 99 gives 6.
  const Case cases[] = {
      {u"abcabc", u"bc", 0, 1, 1},
      {u"abcabc", u"bc", 2, 1, 4},
      {u"abcabc", u"bc", 5, 1, -1},
      {u"abcabc", u"bc", -10, 1, 1},
      {u"abcabc", u"x", 0, 1, -1},
      {u"abcabc", u"abcabcd", 0, 1, -1},
      {u"abcabc", u"bc", -1, -1, 4},
      {u"abcabc", u"bc", 3, -1, 1},
      {u"abcabc", u"bc", 4, -1, 4},
      {u"abcabc", u"a", 100, -1, 3},
      {u"abcabc", u"c", 1, -1, -1},
      {u"abcabc", u"", 3, 1, 3},
      {u"abcabc", u"", 99, 1, 6},
      {u"abcabc", u"", -1, -1, 6},
      {u"", u"a", 0, 1, -1},
      // A lone half of a pair never matches inside a pair.
      {u"\xD83D\xDE00\xD83D\xDE00", u"\xDE00", 0, 1, -1},
      {u"\xD83D\xDE00\xD83D\xDE00", u"\xD83D", 0, 1, -1},
      {u"\xD83D\xDE00\xD83D\xDE00", u"\xDE00", -1, -1, -1},
      {u"\xD83D\xDE00x\xDE00", u"\xDE00", 0, 1, 3},  // an unpaired half matches itself
      // A start inside a pair moves to the pair's start.
      {u"\xD83D\xDE00\xD83D\xDE00", u"\xD83D\xDE00", 1, 1, 0},
      {u"\xD83D\xDE00\xD83D\xDE00", u"\xD83D\xDE00", 3, -1, 2},
  };
  for (const Case& c : cases) {
    // Many cases share their start and mode, so the position in the table identifies a failure.
    // The subtraction works because c is a reference to the table entry and not a copy.
    SCOPED_TRACE(testing::Message() << "from " << c.from << " mode " << c.mode << " case " << (&c - cases));
    const VELUnicodeString text(c.text);
    EXPECT_EQ(text.SearchSubString(VELUnicodeString(c.needle), c.from, c.mode), c.expected);
    // FindPosition takes no direction and must agree with the forward search, so backward cases
    // are left out.
    if (c.mode == 1) {
      EXPECT_EQ(text.FindPosition(VELUnicodeString(c.needle), c.from), c.expected);
    }
  }
}

TEST(VELUnicodeStringReplace, ReplacesTheFirstOccurrenceOnly) {
  struct Case {
    const char *text, *oldText, *newText, *expected;
    int count;
  };
  // The result is the number of replacements, 0 or 1. In "aaa" the first "a" becomes "bb" and the
  // rest is untouched. An empty old text replaces nothing, although the search functions do match
  // an empty needle.
  const Case cases[] = {
      {"hello world", "o", "0", "hell0 world", 1},
      {"aaa", "a", "bb", "bbaa", 1},
      {"abc", "abc", "", "", 1},
      {"abc", "x", "y", "abc", 0},
      {"abc", "", "y", "abc", 0},
      {"", "a", "b", "", 0},
      {"x_n.txt", "_n", "_\xC3\xA9t\xC3\xA9", "x_\xC3\xA9t\xC3\xA9.txt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VELUnicodeString text(c.text);
    EXPECT_EQ(text.ReplaceSubString(c.oldText, c.newText), c.count);
    EXPECT_EQ(text, c.expected);
  }
  VELUnicodeString self("abc");
  // Target, old text and new text are the same object, so the replacement must not lose the text
  // it is still reading.
  EXPECT_EQ(self.ReplaceSubString(self, self), 1);
  EXPECT_EQ(self, "abc");
}

TEST(VELUnicodeStringToUpper, UsesFullUnicodeMappings) {
  struct Case {
    const char *text, *expected;
  };
  // With full case mapping the six letters of the German word become seven, so the result can be
  // longer than the input and must not be written into a buffer of the old length.
  const Case cases[] = {
      {"abc.Txt", "ABC.TXT"},
      {"stra\xC3\x9F"
       "e",
       kFullCaseMapping ? "STRASSE"
                        : "STRA\xC3\x9F"
                          "E"},                    // one letter becomes two, but for the Windows casing
      {"\xC3\xA9lan", "\xC3\x89LAN"},              // Latin-1 letter
      {"\xCF\x83\xCE\xB5", "\xCE\xA3\xCE\x95"},    // Greek
      {"x\xF0\x9F\x98\x80", "X\xF0\x9F\x98\x80"},  // a non-letter outside the BMP is kept
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VELUnicodeString text(c.text);
    // ToUpper changes the string and also returns it, so the call can be chained.
    EXPECT_STREQ(text.ToUpper().ConvertToChar(), c.expected);
  }
}

TEST(VELUnicodeStringNumbers, ConvertToNumReadsLikeStrtol) {
  struct Case {
    const char* text;
    int result;
    int value;  // what the preset 77 becomes
  };
  // Reading skips leading blanks, takes an optional sign and decimal digits, and stops at the
  // first other character: "0x1A" gives 0 and "12abc" gives 12. Values beyond the int range stop
  // at INT_MAX or INT_MIN and still count as success. Without a digit directly after the sign, as
  // in " + 3", the result is 0 and the caller's variable keeps its 77.
  const Case cases[] = {
      {"12", 1, 12},
      {"12abc", 1, 12},
      {" -5", 1, -5},
      {"\t+7 ", 1, 7},
      {"0x1A", 1, 0},
      {"007", 1, 7},
      {"2147483647", 1, INT_MAX},
      {"2147483648", 1, INT_MAX},
      {"99999999999999999999", 1, INT_MAX},
      {"-2147483648", 1, INT_MIN},
      {"-2147483649", 1, INT_MIN},
      {"abc", 0, 77},
      {"", 0, 77},
      {"-", 0, 77},
      {" + 3", 0, 77},
      {"\xEF\xBC\x93", 0, 77},  // a full-width digit is no ASCII digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 77;
    EXPECT_EQ(VELUnicodeString(c.text).ConvertToNum(value), c.result);
    EXPECT_EQ(value, c.value);
  }
  int value = 77;
  // The text could be read as a number, so it is the hexadecimal format that is refused, again
  // without touching the variable.
  EXPECT_EQ(VELUnicodeString("12").ConvertToNum(value, "%x"), 0);
  EXPECT_EQ(value, 77);
}

TEST(VELUnicodeStringNumbers, ConvertNumToStringTakesOneIntConversion) {
  struct Case {
    int number;
    const char* format;
    bool accepted;
    std::string expected;  // for a refused format the text stays "old"
  };
  // A format must hold exactly one conversion that takes a plain int, because a single int is
  // passed for it. A second conversion, or one expecting another type such as %s or %ld, would
  // read an argument that is not there or does not fit. "%%" is literal text and does not count.
  // Widths go up to 99, while a precision, a width given by "*" and "#" with a decimal conversion
  // are refused.
  const Case cases[] = {
      {42, "%d", true, "42"},
      {-5, "%d", true, "-5"},
      {INT_MIN, "%i", true, "-2147483648"},
      {255, "%x", true, "ff"},
      {255, "%X", true, "FF"},
      {255, "%#x", true, "0xff"},
      {-1, "%u", true, "4294967295"},
      {7, "%03d", true, "007"},
      {7, "%-3d|", true, "7  |"},
      {7, "%+d", true, "+7"},
      {3, "Doc_%d.txt", true, "Doc_3.txt"},
      {5, "%d%%", true, "5%"},
      {1, "%99d", true, std::string(98, ' ') + "1"},
      {1, "%s", false, "old"},
      {1, "%d and %d", false, "old"},
      {1, "no conversion", false, "old"},
      {1, "", false, "old"},
      {1, "%100d", false, "old"},
      {1, "%ld", false, "old"},
      {1, "%.3d", false, "old"},
      {1, "%#d", false, "old"},
      {1, "%*d", false, "old"},
      {1, "%n", false, "old"},
      {1, "50%", false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The old text shows that a refused format leaves the string unchanged instead of clearing it.
    VELUnicodeString text("old");
    EXPECT_EQ(text.ConvertNumToString(c.number, c.format), c.accepted ? 1 : 0);
    EXPECT_EQ(text.ToUtf8(), c.expected);
  }
}

}  // namespace
