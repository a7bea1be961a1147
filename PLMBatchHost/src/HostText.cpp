/*
 * Looks up the host's messages in its catalog and pads verdict words so that the names after them
 * line up.
 */
#include "HostText.h"

#include <vector>

#include "VELCatalogs.h"

namespace plmbatch {

std::string HostText(const char* iKey, std::initializer_list<std::string> iParameters) {
  std::vector<VELUnicodeString> parameters;
  parameters.reserve(iParameters.size());
  for (const std::string& p : iParameters) parameters.emplace_back(std::string_view(p));
  return read_catalog(VELString(iKey), VELString("PLMBatchHost"), parameters.data(),
                      static_cast<int>(parameters.size()))
      .ToUtf8();
}

std::string VerdictColumn(const char* iKey) {
  constexpr std::size_t kColumn = 13;
  std::string word = HostText(iKey);
  // UTF-8 continuation bytes (10xxxxxx) are skipped: "échoué" has 8 bytes but counts 6, and gets 7
  // blanks. A word of 13 or more still gets one, to stay apart from the name.
  std::size_t characters = 0;  // what a terminal shows: one column a code point
  for (const char c : word) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  word.append(characters < kColumn ? kColumn - characters : 1, ' ');
  return word;
}

}  // namespace plmbatch
