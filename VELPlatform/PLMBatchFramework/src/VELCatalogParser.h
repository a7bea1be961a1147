// The text of a catalog file: one message a line, "number = text" or "key = text", "#" starting a comment.
//
// The text starts after the "=" and one blank and runs to the end of the line, blanks included; in it "\n"
// stands for a line break, "\t" for a tab and "\\" for a backslash (any other backslash is kept).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VELCatalogEntry {
  std::string key;  // a message number ("-100") or a key
  std::string text;
};

// The entries of a catalog text, in file order; lines that are not "key = text" are skipped.
std::vector<VELCatalogEntry> VELParseCatalogText(std::string_view iText);

// True when a key is a message number ("70", "-100"); oNumber receives it.
bool VELCatalogMessageNumber(const std::string& iKey, int& oNumber);
