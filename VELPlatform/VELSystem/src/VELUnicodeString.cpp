/*
 * Implements a UTF-16 string whose copies share one counted text block, with a null block meaning
 * empty. Copying and assigning adjust the holder count through Hold, while edits in place go
 * through Own, which first separates this string from other holders. A UTF-8 form is made on
 * demand and cached in the block. Lengths and positions count UTF-16 code units, and positions
 * that would split a surrogate pair are moved back or, in searches, skipped.
 */
#include "VELUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "VELNumberText.h"
#include "VELOS.h"
#include "VELUtf.h"

using velsystem::IsHighSurrogate;
using velsystem::IsLowSurrogate;

namespace {

int ClampPosition(std::int64_t iPosition, int iLength) {
  return static_cast<int>(std::clamp<std::int64_t>(iPosition, 0, iLength));
}

// True when iPosition falls between the two halves of a surrogate pair.
bool InsidePair(const std::u16string& iText, std::size_t iPosition) {
  return iPosition > 0 && iPosition < iText.size() && IsLowSurrogate(iText[iPosition]) &&
         IsHighSurrogate(iText[iPosition - 1]);
}

// A position in [0, length] moved to the start of the pair it would cut.
int AlignToPairStart(const std::u16string& iText, int iPosition) {
  return InsidePair(iText, static_cast<std::size_t>(iPosition)) ? iPosition - 1 : iPosition;
}

// First occurrence at or after iFrom, skipping matches whose start or end would cut a pair (possible only
// when iNeedle begins or ends with a lone surrogate).
int FindForwards(const std::u16string& iText, const std::u16string& iNeedle, std::size_t iFrom) {
  for (std::size_t at = iText.find(iNeedle, iFrom); at != std::u16string::npos;
       at = iText.find(iNeedle, at + 1)) {
    if (!InsidePair(iText, at) && !InsidePair(iText, at + iNeedle.size())) return static_cast<int>(at);
  }
  return -1;
}

int FindBackwards(const std::u16string& iText, const std::u16string& iNeedle, std::size_t iFrom) {
  // rfind accepts a match starting at iFrom itself. At 0 the loop must stop, because at - 1 would
  // wrap round to npos and restart the search from the end.
  for (std::size_t at = iText.rfind(iNeedle, iFrom); at != std::u16string::npos;
       at = at == 0 ? std::u16string::npos : iText.rfind(iNeedle, at - 1)) {
    if (!InsidePair(iText, at) && !InsidePair(iText, at + iNeedle.size())) return static_cast<int>(at);
  }
  return -1;
}

}  // namespace

const std::u16string& VELUnicodeString::EmptyText() {
  static const std::u16string empty;
  return empty;
}

// The text of a string holding iText, with its one holder; null for the empty string.
VELUnicodeString::Text* VELUnicodeString::Shared(std::u16string iText) {
  if (iText.empty()) return nullptr;
  return new Text(std::move(iText));
}

// Takes over a count that the caller has already secured, either a new Text or a fetch_add, and
// gives up the one on the previous text. The last holder deletes it.
void VELUnicodeString::Hold(Text* iText) noexcept {
  Text* const previous = _text;
  _text = iText;
  if (previous && previous->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete previous;
}

// Returns text held by this string alone, ready for editing: a new empty one, a copy of a shared
// one, or the present one.
std::u16string& VELUnicodeString::Own() {
  if (!_text) {
    _text = new Text(std::u16string());
  } else if (_text->holders.load(std::memory_order_acquire) > 1) {
    Hold(new Text(_text->utf16));
  } else {
    // The edit would leave the cached UTF-8 form stale. Pointers that ConvertToChar returned for
    // it end here.
    delete _text->narrow.exchange(nullptr, std::memory_order_acq_rel);
  }
  return _text->utf16;
}

VELUnicodeString::VELUnicodeString(const char* iUtf8)
    : _text(iUtf8 ? Shared(velsystem::Utf8ToUtf16(iUtf8)) : nullptr) {}

VELUnicodeString::VELUnicodeString(std::string_view iUtf8) : _text(Shared(velsystem::Utf8ToUtf16(iUtf8))) {}

VELUnicodeString::VELUnicodeString(std::u16string iUtf16) : _text(Shared(std::move(iUtf16))) {}

VELUnicodeString::VELUnicodeString(const VELUnicodeString& iOther) : _text(iOther._text) {
  // Relaxed order is enough, since iOther's own hold keeps the text alive meanwhile.
  if (_text) _text->holders.fetch_add(1, std::memory_order_relaxed);
}

VELUnicodeString::VELUnicodeString(VELUnicodeString&& iOther) noexcept : _text(iOther._text) {
  iOther._text = nullptr;
}

VELUnicodeString& VELUnicodeString::operator=(const VELUnicodeString& iOther) {
  // Counting up before Hold keeps self-assignment sound: a sole holder goes from 1 to 2 and back
  // to 1, whereas the reverse order would delete the text.
  if (iOther._text) iOther._text->holders.fetch_add(1, std::memory_order_relaxed);
  Hold(iOther._text);
  return *this;
}

VELUnicodeString& VELUnicodeString::operator=(VELUnicodeString&& iOther) noexcept {
  // Moved onto itself, a string would otherwise give up its own hold and end up empty.
  if (this != &iOther) {
    Hold(iOther._text);
    iOther._text = nullptr;
  }
  return *this;
}

VELUnicodeString& VELUnicodeString::operator=(const char* iUtf8) {
  // The conversion is complete before Hold releases the old text, so iUtf8 may point into this
  // string's own UTF-8 form.
  Hold(iUtf8 ? Shared(velsystem::Utf8ToUtf16(iUtf8)) : nullptr);
  return *this;
}

VELUnicodeString::~VELUnicodeString() {
  Hold(nullptr);
}

// Made once per text: a holder that loses the race to install its form drops it and reads the winner's.
const char* VELUnicodeString::ConvertToChar() const {
  if (!_text) return "";
  std::string* narrow = _text->narrow.load(std::memory_order_acquire);
  if (narrow) return narrow->c_str();
  auto* made = new std::string(velsystem::Utf16ToUtf8(_text->utf16));
  // On failure the exchange loads the winner's pointer into narrow, which is what the last line
  // returns.
  if (_text->narrow.compare_exchange_strong(narrow, made, std::memory_order_acq_rel)) return made->c_str();
  delete made;
  return narrow->c_str();
}

std::string VELUnicodeString::ToUtf8() const {
  // Uses a cached form if there is one but does not install one.
  const std::string* narrow = _text ? _text->narrow.load(std::memory_order_acquire) : nullptr;
  return narrow ? *narrow : velsystem::Utf16ToUtf8(Utf16());
}

bool VELUnicodeString::operator==(const char* iUtf8) const {
  if (!iUtf8) return IsEmpty() != 0;
  return Utf16() == velsystem::Utf8ToUtf16(iUtf8);
}

int VELUnicodeString::Compare(const VELUnicodeString& iOther) const {
  // Tells only equal (2) from different (0), so it cannot serve as an ordering.
  return *this == iOther ? 2 : 0;
}

VELUnicodeString VELUnicodeString::operator+(const VELUnicodeString& iOther) const {
  if (iOther.IsEmpty()) return *this;
  if (IsEmpty()) return iOther;
  return VELUnicodeString(Utf16() + iOther.Utf16());
}

VELUnicodeString& VELUnicodeString::Append(const VELUnicodeString& iOther) {
  if (iOther.IsEmpty()) return *this;
  if (IsEmpty()) return *this = iOther;
  const VELUnicodeString other = iOther;  // kept alive, in case iOther is this string
  // When iOther is this string, other makes a second holder, so Own copies and the operand stays
  // unchanged during the append.
  Own() += other.Utf16();
  return *this;
}

VELUnicodeString VELUnicodeString::SubString(int iStart, int iLength) const {
  if (iLength < 0) return VELUnicodeString();
  const int length = GetLengthInChar();
  const std::u16string& text = Utf16();
  const int start = AlignToPairStart(text, ClampPosition(iStart, length));
  // Summed in 64 bits, as start plus a length of INT_MAX would overflow an int. The end counts
  // from the adjusted start: with a pair at 1 and 2, SubString(2, 2) yields units 1 and 2, the
  // whole pair.
  const int end = AlignToPairStart(text, ClampPosition(static_cast<std::int64_t>(start) + iLength, length));
  if (start == 0 && end == length) return *this;
  return VELUnicodeString(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

int VELUnicodeString::SearchSubString(const VELUnicodeString& iText, int iFrom, int iMode) const {
  const int length = GetLengthInChar();
  const bool backwards = iMode < 0;
  const std::u16string& text = Utf16();
  // Only a backward search reads -1 as the end of the text; a forward one clamps it to 0.
  const int from = AlignToPairStart(text, backwards && iFrom == -1 ? length : ClampPosition(iFrom, length));
  // An empty text is found right at the adjusted start.
  if (iText.IsEmpty()) return from;
  const auto at = static_cast<std::size_t>(from);
  return backwards ? FindBackwards(text, iText.Utf16(), at) : FindForwards(text, iText.Utf16(), at);
}

int VELUnicodeString::FindPosition(const VELUnicodeString& iText, int iFrom) const {
  return SearchSubString(iText, iFrom, 1);
}

VELUnicodeString& VELUnicodeString::Insert(int iPosition, const VELUnicodeString& iText) {
  if (iText.IsEmpty()) return *this;
  // The position stays valid after Own, which may change the block but not its content.
  const int position = AlignToPairStart(Utf16(), ClampPosition(iPosition, GetLengthInChar()));
  const std::u16string inserted = iText.Utf16();  // a copy, in case iText is this string
  Own().insert(static_cast<std::size_t>(position), inserted);
  return *this;
}

int VELUnicodeString::ReplaceSubString(const VELUnicodeString& iOld, const VELUnicodeString& iNew) {
  if (iOld.IsEmpty()) return 0;
  const int at = FindForwards(Utf16(), iOld.Utf16(), 0);
  if (at < 0) return 0;
  const std::u16string replacement = iNew.Utf16();  // copies, in case either is this string
  // Read before Own edits the text, since iOld may be this string.
  const std::size_t oldLength = iOld.Utf16().size();
  Own().replace(static_cast<std::size_t>(at), oldLength, replacement);
  return 1;
}

VELUnicodeString& VELUnicodeString::ToUpper() {
  if (IsEmpty()) return *this;
  // Installs a new text instead of editing, so other holders keep theirs.
  Hold(Shared(velos::ToUpper(Utf16())));
  return *this;
}

int VELUnicodeString::ConvertToNum(int& oValue, const char* iFormat) const {
  // Only a null format or exactly "%d" is accepted; on any failure oValue keeps its value.
  if (iFormat && std::string_view(iFormat) != "%d") return 0;
  const std::optional<int> value = velsystem::ParseDecimalInt(Utf16());
  if (!value) return 0;
  oValue = *value;
  return 1;
}

int VELUnicodeString::ConvertNumToString(int iNumber, const char* iFormat) {
  // "%05d" with 42 gives "00042"; a refused format leaves this string as it was.
  const std::optional<std::string> text = velsystem::FormatInt(iNumber, iFormat ? iFormat : "%d");
  if (!text) return 0;
  Hold(Shared(velsystem::Utf8ToUtf16(*text)));
  return 1;
}

VELUnicodeString operator+(const char* iLeft, const VELUnicodeString& iRight) {
  // A null iLeft becomes an empty string, so the result is iRight.
  return VELUnicodeString(iLeft) + iRight;
}
