// The renaming rules: append a text to the stem, then insert or substitute a text at a column of the stem;
// the extension part is always put back unchanged.
#include <algorithm>

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "VELTrace.h"

namespace {

// The longest file name a path may carry. A column beyond it is brought back to just past it: the name
// stays too long (the copy refuses it) but padding it can no longer exhaust memory.
constexpr int kLongestName = 32767;

// A name cut into its stem and its extension part ("." and the extension; "." alone when there is none).
struct NameParts {
  VELUnicodeString stem;
  VELUnicodeString extensionPart;
};

// The stem is everything before the final extension part, so that text of the stem that happens to look
// like the extension (PUMP.model.old.model) is never touched.
NameParts SplitName(const VELUnicodeString& iName) {
  NameParts parts;
  parts.extensionPart = "." + PLMBatchInfraServices::GetPathFileExtn(iName);
  const int stemLength = iName.GetLengthInChar() - parts.extensionPart.GetLengthInChar();
  const bool endsWithExtension =
      stemLength >= 0 &&
      iName.SubString(stemLength, parts.extensionPart.GetLengthInChar()) == parts.extensionPart;
  parts.stem = endsWithExtension ? iName.SubString(0, stemLength) : iName;
  return parts;
}

// The 1-based column of the insert-column tag: no number, zero or a negative number count as 1.
int ColumnOf(const VELUnicodeString& iValue) {
  int column = 0;
  iValue.ConvertToNum(column, "%d");
  return std::clamp(column, 1, kLongestName + 1);
}

// The stem padded with underscores up to column - 1, so that what follows begins at that column.
VELUnicodeString PaddedTo(const VELUnicodeString& iStem, int iColumn) {
  const int padding = iColumn - iStem.GetLengthInChar() - 1;
  return iStem + VELUnicodeString(std::u16string(static_cast<std::size_t>(std::max(padding, 0)), u'_'));
}

}  // namespace

VELUnicodeString PLMBatchProviderFileAdapter::GetNewName(VELUnicodeString iName) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File:GetNewName <%s>", iName.ConvertToChar());
  VELUnicodeString result = iName;

  if (_renameScope.Compare("Yes") != 2 && _renameScope.Compare("ifExist") != 2) {
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:GetNewName-Builder - No Rename actif - File= <%s>", result.ConvertToChar());
    }
  } else {
    if (_appendStringStatus.IsEmpty() == 0 && _appendStringStatus.Compare("Yes") == 2) {
      const NameParts parts = SplitName(result);
      result = parts.stem + _appendString + parts.extensionPart;
      if (BatchTrace.IsActive()) {
        BatchTraceLog("File:GetNewName-AppendString <%s> => File= <%s>", _appendString.ConvertToChar(),
                      result.ConvertToChar());
      }
    }

    const bool insert = _insertMode.Compare("Insert") == 2;
    const bool substitute = !insert && _insertMode.Compare("Substitute") == 2;
    if (insert || substitute) {
      const NameParts parts = SplitName(result);
      const int column = ColumnOf(_insertFromColumn);
      if (parts.stem.GetLengthInChar() < column) {
        // Past the end of the stem both rules pad it so that the text begins at the column.
        result = PaddedTo(parts.stem, column) + _insertString + parts.extensionPart;
      } else if (insert) {
        VELUnicodeString stem = parts.stem;
        result = stem.Insert(column - 1, _insertString) + parts.extensionPart;
      } else {
        // The rest of the stem from the column on is dropped, whatever the length of the text.
        result = parts.stem.SubString(0, column - 1) + _insertString + parts.extensionPart;
      }
      if (BatchTrace.IsActive()) {
        if (insert) {
          BatchTraceLog("File:GetNewName-Insert Builder => File= <%s>", result.ConvertToChar());
        } else {
          BatchTraceLog("File:GetNewName-Substitute Builder => File= <%s>", result.ConvertToChar());
        }
      }
    }
  }

  if (BatchTrace.IsActive()) BatchTraceLeave("File:GetNewName <%s>", result.ConvertToChar());
  return result;
}
