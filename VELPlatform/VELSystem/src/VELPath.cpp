#include "VELPath.h"

#include <new>
#include <string>

#include "VELOS.h"

namespace {

// "C:" and the like: a drive prefix with nothing after it.
bool StartsWithDrive(const std::u16string& iPath) {
  return iPath.size() >= 2 && iPath[1] == u':' &&
         ((iPath[0] >= u'A' && iPath[0] <= u'Z') || (iPath[0] >= u'a' && iPath[0] <= u'z'));
}

void Split(const std::u16string& iPath, std::size_t iCut, VELUnicodeString& oDirectory,
           VELUnicodeString& oFile) {
  if (iCut == std::u16string::npos) {
    oDirectory = VELUnicodeString();
    oFile = VELUnicodeString(iPath);
  } else {
    oDirectory = VELUnicodeString(iPath.substr(0, iCut));
    oFile = VELUnicodeString(iPath.substr(iCut + 1));
  }
}

// A new string for the caller, or null when even that small block cannot be had.
HRESULT NewResult(std::u16string iText, VELUnicodeString** oResult) {
  *oResult = new (std::nothrow) VELUnicodeString(std::move(iText));
  return *oResult ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT VELSplitPath(const VELUnicodeString* iPath, VELUnicodeString* oDirectory, VELUnicodeString* oFile) {
  if (!iPath || !oDirectory || !oFile) return E_INVALIDARG;
  const std::u16string path = iPath->Utf16();  // a copy: the outputs may be the input itself
  Split(path, path.rfind(u'\\'), *oDirectory, *oFile);
  return S_OK;
}

HRESULT VELSplitPathEx(const VELUnicodeString* iPath, VELUnicodeString* oDirectory, VELUnicodeString* oFile) {
  if (!iPath || !oDirectory || !oFile) return E_INVALIDARG;
  const std::u16string path = iPath->Utf16();
  const std::size_t cut = path.find_last_of(u"\\/");
  if (cut == std::u16string::npos && StartsWithDrive(path)) {
    // "C:a.txt": the drive prefix is no directory, and no part of the name either.
    *oDirectory = VELUnicodeString();
    *oFile = VELUnicodeString(path.substr(2));
    return S_OK;
  }
  Split(path, cut, *oDirectory, *oFile);
  return S_OK;
}

HRESULT VELMakePath(const VELUnicodeString* iDirectory, const VELUnicodeString* iName,
                    VELUnicodeString** oResult) {
  if (!oResult) return E_INVALIDARG;
  *oResult = nullptr;
  if (!iDirectory || !iName || iDirectory->IsEmpty() || iName->IsEmpty()) return E_INVALIDARG;
  std::u16string joined = iDirectory->Utf16();
  if (joined.back() != u'\\') joined.push_back(u'\\');
  joined += iName->Utf16();
  return NewResult(std::move(joined), oResult);
}

HRESULT VELGetRealPath(const VELUnicodeString* iPath, VELUnicodeString** oResult, int /*iMode*/) {
  if (!oResult) return E_INVALIDARG;
  *oResult = nullptr;
  if (!iPath) return E_INVALIDARG;
  if (iPath->IsEmpty()) return E_FAIL;
  std::string canonical;
  if (!velos::CanonicalWindowsPath(iPath->ToUtf8(), canonical).ok()) return E_FAIL;
  return NewResult(VELUnicodeString(canonical).Utf16(), oResult);
}

int VELCreateDirectory(const char* iPath) {
  if (!iPath || !*iPath) return -1;
  return velos::MakeDirectory(iPath).ok() ? 0 : -1;
}
