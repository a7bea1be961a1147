/*
 * Splits catalog text into key and text pairs in file order and tells numeric keys from textual
 * ones. The parser walks a view over the input line by line and copies only the key and the
 * decoded text, so the entries don't depend on the input afterwards. Keys stay strings here; the
 * caller runs the number test on each to decide where the text is filed.
 */
#include "VELCatalogParser.h"

#include <charconv>

namespace {

std::string_view TrimBlanks(std::string_view iText) {
  const auto first = iText.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = iText.find_last_not_of(" \t");
  return iText.substr(first, last - first + 1);
}

std::string DecodeEscapes(std::string_view iText) {
  std::string text;
  text.reserve(iText.size());
  for (std::size_t i = 0; i < iText.size(); ++i) {
    // An escape is consumed as a pair, so an escaped backslash followed by "n" gives a backslash
    // and an "n", not a line break. A backslash ending the text is kept.
    if (iText[i] == '\\' && i + 1 < iText.size()) {
      const char next = iText[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    text += iText[i];
  }
  return text;
}

}  // namespace

std::vector<VELCatalogEntry> VELParseCatalogText(std::string_view iText) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would become part of the first key or hide a "#" on the first line.
  if (iText.substr(0, kByteOrderMark.size()) == kByteOrderMark) iText.remove_prefix(kByteOrderMark.size());

  std::vector<VELCatalogEntry> entries;
  while (!iText.empty()) {
    const auto end = iText.find('\n');
    std::string_view line = iText.substr(0, end);
    // Without a final line break the rest of the text is the last line, and emptying the view ends
    // the loop.
    iText.remove_prefix(end == std::string_view::npos ? iText.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::string_view content = TrimBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    // The first "=" separates, later ones belong to the text: "70 = a = b" gives key "70" and text
    // "a = b".
    const auto equal = line.find('=');
    if (equal == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(line.substr(0, equal));
    if (key.empty()) continue;
    std::string_view text = line.substr(equal + 1);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    entries.push_back({std::string(key), DecodeEscapes(text)});
  }
  return entries;
}

bool VELCatalogMessageNumber(const std::string& iKey, int& oNumber) {
  const char* first = iKey.data();
  const char* last = first + iKey.size();
  int number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  // The whole key must be consumed: "70x" stops early, "+5" is refused and a value too large for
  // int reports an error. All of these remain textual keys, and oNumber is untouched.
  if (error != std::errc() || end != last || first == last) return false;
  oNumber = number;
  return true;
}
