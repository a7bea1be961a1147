// The catalog functions: messages rendered in the current language, and the per-thread record of the
// numbered messages rendered.
#include "VELCatalogs.h"

#include <string>

#include "VELCatalogStore.h"
#include "VELMessageText.h"

namespace {

// This thread's record. MinGW's GCC may run the destructor of a thread_local object after it has freed the
// object's storage, corrupting the heap when a thread ends; there the record is held through a pointer and
// never freed (one per thread that renders a numbered message).
std::vector<VELRenderedMessage>& Rendered() {
#if defined(__MINGW32__)
  thread_local std::vector<VELRenderedMessage>* rendered = nullptr;
  if (rendered == nullptr) rendered = new std::vector<VELRenderedMessage>;
  return *rendered;
#else
  thread_local std::vector<VELRenderedMessage> rendered;
  return rendered;
#endif
}

}  // namespace

VELUnicodeString read_errmsg(int iNumber, int iCount, const VELUnicodeString* iParameters) {
  if (!iParameters || iCount < 0) iCount = 0;
  const std::optional<std::string> found = VELCatalogStore::Instance().FindNumber(iNumber);
  const std::u16string textTemplate = found
                                          ? VELUnicodeString(*found).Utf16()
                                          : VELFallbackTemplate("Message " + std::to_string(iNumber), iCount);
  VELUnicodeString text(VELSubstituteParameters(textTemplate, iCount, iParameters));

  VELRenderedMessage rendered;
  rendered.number = iNumber;
  if (iCount > 0) rendered.parameter = iParameters[0];
  rendered.text = text;
  Rendered().push_back(std::move(rendered));
  return text;
}

VELUnicodeString read_catalog(const VELString& iKey, const VELString& iCatalog,
                              const VELUnicodeString* iParameters, int iCount) {
  if (!iParameters || iCount < 0) iCount = 0;
  const std::optional<std::string> found = VELCatalogStore::Instance().FindKey(iKey.Str(), iCatalog.Str());
  const std::u16string textTemplate =
      found ? VELUnicodeString(*found).Utf16() : VELFallbackTemplate(iKey.Str(), iCount);
  return VELUnicodeString(VELSubstituteParameters(textTemplate, iCount, iParameters));
}

bool VELCatalogs::SetLanguage(const std::string& iLanguage) {
  return VELCatalogStore::Instance().SetLanguage(iLanguage);
}

std::string VELCatalogs::GetLanguage() {
  return VELCatalogStore::Instance().Language();
}

int VELCatalogs::LoadDirectory(const std::string& iNativeFolder) {
  return VELCatalogStore::Instance().LoadDirectory(iNativeFolder);
}

bool VELCatalogs::HasKey(const VELString& iKey, const VELString& iCatalog) {
  return VELCatalogStore::Instance().FindKey(iKey.Str(), iCatalog.Str()).has_value();
}

std::vector<VELRenderedMessage> VELCatalogs::TakeRendered() {
  std::vector<VELRenderedMessage> rendered;
  rendered.swap(Rendered());
  return rendered;
}
