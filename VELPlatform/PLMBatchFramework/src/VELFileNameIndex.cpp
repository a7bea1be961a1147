/*
 * Counts how many paths of a list end in the same file name, ignoring case. The constructor counts
 * the existing entries and OnAppend adds each later one, both through FoldedFileName, so that
 * stored names and queries agree.
 */
#include "VELFileNameIndex.h"

#include "VELOS.h"

VELFileNameIndex::VELFileNameIndex(const VELListValVELUnicodeString& iList) {
  _counts.reserve(static_cast<std::size_t>(iList.Size()));
  for (int i = 1; i <= iList.Size(); ++i) ++_counts[FoldedFileName(iList[i].Utf16())];
}

void VELFileNameIndex::OnAppend(const VELUnicodeString& iValue, int /*iPosition*/) {
  ++_counts[FoldedFileName(iValue.Utf16())];
}

// The name must already be folded with FoldedFileName; otherwise existing entries can be missed.
int VELFileNameIndex::Count(const std::u16string& iFoldedName) const {
  const auto found = _counts.find(iFoldedName);
  return found == _counts.end() ? 0 : found->second;
}

// "C:\Docs\A.txt" is reduced to "A.txt" before folding; a path without a backslash is taken whole,
// and one ending in a backslash gives an empty name.
std::u16string VELFileNameIndex::FoldedFileName(const std::u16string& iPath) {
  const std::size_t separator = iPath.rfind(u'\\');
  const std::u16string_view name = separator == std::u16string::npos
                                       ? std::u16string_view(iPath)
                                       : std::u16string_view(iPath).substr(separator + 1);
  return velos::FoldCase(name);
}
