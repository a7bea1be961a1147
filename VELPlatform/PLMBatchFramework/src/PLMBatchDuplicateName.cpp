// XXXHandleDuplicateFileName: a name made unique among the file names of a list of documents.
#include <climits>

#include "PLMBatchFileServices.h"
#include "VELFileNameIndex.h"

HRESULT PLMBatchFileServices::XXXHandleDuplicateFileName(VELListValVELUnicodeString iDocuments,
                                                         VELUnicodeString& ioName, int& ioCounter,
                                                         int iNotListed, int iListed) {
  if (ioName.IsEmpty()) return E_INVALIDARG;
  // A name that is not a listed document's own collides with one bearer; a listed one with a second.
  int bearersAllowed = 0;
  if (iNotListed == 1) {
    bearersAllowed = 0;
  } else if (iListed == 1) {
    bearersAllowed = 1;
  } else {
    return S_OK;
  }

  const VELFileNameIndex& index = iDocuments.GetIndex<VELFileNameIndex>();
  const std::u16string& name = ioName.Utf16();
  if (index.Count(VELFileNameIndex::FoldedFileName(name)) <= bearersAllowed) return S_OK;

  // Stem and extension of the file name; a directory part in front of it is kept as it is.
  const std::size_t separator = name.rfind(u'\\');
  const std::size_t fileStart = separator == std::u16string::npos ? 0 : separator + 1;
  const std::size_t dot = name.rfind(u'.');
  const std::size_t stemEnd = dot == std::u16string::npos || dot < fileStart ? name.size() : dot;
  const std::u16string stem = name.substr(0, stemEnd);
  const std::u16string extension = name.substr(stemEnd);

  std::u16string candidate;
  do {
    if (ioCounter == INT_MAX) return E_FAIL;
    ++ioCounter;
    const std::string number = std::to_string(ioCounter);
    candidate = stem + u"_" + std::u16string(number.begin(), number.end()) + extension;
  } while (index.Count(VELFileNameIndex::FoldedFileName(candidate)) != 0);
  ioName = VELUnicodeString(std::move(candidate));
  return S_FALSE;
}
