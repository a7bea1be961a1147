// Extensions and document types of paths and file names.
#include "PLMBatchInfraServices.h"
#include "VELDocumentTypes.h"
#include "VELPath.h"

namespace {

// The text after the last dot of the file name of iPath (backslash or slash separating), "" when none.
VELUnicodeString ExtensionOf(const VELUnicodeString& iPath) {
  VELUnicodeString directory, name;
  VELSplitPathEx(&iPath, &directory, &name);
  const std::u16string& text = name.Utf16();
  const std::size_t dot = text.rfind(u'.');
  if (dot == std::u16string::npos) return {};
  return VELUnicodeString(text.substr(dot + 1));
}

}  // namespace

VELUnicodeString PLMBatchInfraServices::GetRealExtension(VELUnicodeString iPath) {
  return VELDocumentTypes::TypeOfPath(iPath);
}

HRESULT PLMBatchInfraServices::GetFileExtension(VELUnicodeString iPath, VELUnicodeString& oExtension) {
  oExtension = ExtensionOf(iPath);
  return oExtension.IsEmpty() ? S_FALSE : S_OK;
}

VELUnicodeString PLMBatchInfraServices::GetPathFileExtn(VELUnicodeString iName) {
  return ExtensionOf(iName);
}
