// VELUnicodeString: the platform's Unicode string, a value type holding UTF-16 text.
//
// Copies share the text, and its UTF-8 form once made, until one of them changes it (copy on write), so
// that the many holders of one path (lists, ids, sessions, selections) hold it once; a string is one
// pointer. Distinct objects may be used from distinct threads, copies included; one object is not for
// concurrent use.
// Positions count UTF-16 code units from 0 and lengths are in code units, as on the target platform.
// Narrow text, in and out, is UTF-8; invalid UTF-8 handed in becomes U+FFFD. No operation splits a
// surrogate pair: a position or length that would cut one is moved to the pair's start.
// Out-of-range positions and lengths are clamped to the string (documented per operation); no input
// makes an operation fail or read outside the string.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "VELSystemExport.h"
#include "VELTypes.h"

class VEL_SYSTEM_EXPORT VELUnicodeString {
 public:
  VELUnicodeString() = default;
  VELUnicodeString(const char* iUtf8);  // null gives the empty string
  explicit VELUnicodeString(std::string_view iUtf8);
  explicit VELUnicodeString(std::u16string iUtf16);
  VELUnicodeString(const VELUnicodeString& iOther);
  VELUnicodeString(VELUnicodeString&& iOther) noexcept;
  VELUnicodeString& operator=(const VELUnicodeString& iOther);
  VELUnicodeString& operator=(VELUnicodeString&& iOther) noexcept;
  VELUnicodeString& operator=(const char* iUtf8);
  ~VELUnicodeString();

  int IsEmpty() const { return Utf16().empty() ? 1 : 0; }
  int GetLengthInChar() const { return static_cast<int>(Utf16().size()); }

  // The text as UTF-8, valid until this string next changes or is destroyed.
  const char* ConvertToChar() const;
  std::string ToUtf8() const;
  const std::u16string& Utf16() const { return _text ? _text->utf16 : EmptyText(); }

  // Exact equality, letter case included.
  bool operator==(const VELUnicodeString& iOther) const {
    return _text == iOther._text || Utf16() == iOther.Utf16();
  }
  bool operator==(const char* iUtf8) const;
  bool operator!=(const VELUnicodeString& iOther) const { return !(*this == iOther); }
  bool operator!=(const char* iUtf8) const { return !(*this == iUtf8); }
  // Strict weak order on the code units, for sorted containers.
  bool operator<(const VELUnicodeString& iOther) const { return Utf16() < iOther.Utf16(); }

  // 2 when the strings are identical (case included), 0 when they differ.
  int Compare(const VELUnicodeString& iOther) const;

  VELUnicodeString operator+(const VELUnicodeString& iOther) const;
  VELUnicodeString& Append(const VELUnicodeString& iOther);
  VELUnicodeString& operator+=(const VELUnicodeString& iOther) { return Append(iOther); }

  // iLength code units from iStart; iStart is clamped to [0, length], a negative iLength gives "", and a
  // length past the end stops at the end.
  VELUnicodeString SubString(int iStart, int iLength) const;

  // Position of iText searching from iFrom (clamped to [0, length]); -1 when absent. Mode 1 searches
  // forwards (first occurrence at or after iFrom), mode -1 backwards (last occurrence starting at or
  // before iFrom; iFrom -1 means the end); any other negative mode searches backwards, any other mode
  // forwards. An empty iText is found at iFrom. A match that would begin or end inside a pair is skipped.
  int SearchSubString(const VELUnicodeString& iText, int iFrom = 0, int iMode = 1) const;

  // First position at or after iFrom (clamped) where iText begins; -1 when absent.
  int FindPosition(const VELUnicodeString& iText, int iFrom = 0) const;

  // Inserts iText before position iPosition (clamped to [0, length]).
  VELUnicodeString& Insert(int iPosition, const VELUnicodeString& iText);

  // Replaces the first occurrence of iOld by iNew in place; answers the number of replacements (0 or 1).
  // An empty iOld replaces nothing.
  int ReplaceSubString(const VELUnicodeString& iOld, const VELUnicodeString& iNew);

  // Unicode upper-casing in place (full mapping: "ß" becomes "SS").
  VELUnicodeString& ToUpper();

  // Reads a decimal integer (format "%d": optional blanks, an optional sign, digits) from the start of the
  // string into oValue. Answers 1 when a number was read, 0 when there is none (oValue is left as it was).
  // A number out of the range of int is clamped to INT_MIN or INT_MAX. A format other than "%d" (null
  // counts as "%d") reads nothing and answers 0.
  int ConvertToNum(int& oValue, const char* iFormat = "%d") const;

  // Replaces the contents with iNumber written with a printf format for one int ("%d"); answers 1, or 0
  // for a format that is not one int conversion (the string is then left as it was).
  int ConvertNumToString(int iNumber, const char* iFormat = "%d");

 private:
  // The shared text: its holders' count, and its UTF-8 form once one of them asks for it.
  struct Text {
    explicit Text(std::u16string iUtf16) : utf16(std::move(iUtf16)) {}
    ~Text() { delete narrow.load(std::memory_order_acquire); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    std::u16string utf16;
    std::atomic<std::uint32_t> holders{1};
    std::atomic<std::string*> narrow{nullptr};
  };

  static const std::u16string& EmptyText();
  static Text* Shared(std::u16string iText);
  // The text made this string's own, for a change; the narrow form is dropped.
  std::u16string& Own();
  // Holds iText (already counted) instead of the present text.
  void Hold(Text* iText) noexcept;

  // Null for the empty string; shared with copies until one changes.
  Text* _text = nullptr;
};

VEL_SYSTEM_EXPORT VELUnicodeString operator+(const char* iLeft, const VELUnicodeString& iRight);

template <>
struct std::hash<VELUnicodeString> {
  std::size_t operator()(const VELUnicodeString& iText) const noexcept {
    return std::hash<std::u16string>{}(iText.Utf16());
  }
};
