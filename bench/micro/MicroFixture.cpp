/*
 * Builds the real files, the provider and the documents that the benchmarks work on, and stops
 * through VELCheck when the temporary folder cannot be set up. Files are made under native paths,
 * while the provider and OpenDocument take the Windows form, so a path goes through
 * TempFolder::Windows in between. A ProviderSetup binds its context first; tags are then set on
 * the provider one at a time.
 */
#include "MicroFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "VELBaseUnknown_var.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELFatalError.h"
#include "VELIDocEnvironment.h"
#include "VELIDocId.h"
#include "VELOS.h"

namespace fs = std::filesystem;

namespace micro {

VELUnicodeString U(const std::string& iText) {
  return VELUnicodeString(std::string_view(iText));
}

TempFolder::TempFolder() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "plmbatch-micro-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  VELCheck(::mkdtemp(buffer.data()) != nullptr, "mkdtemp(temporary folder) != NULL");
  _root = fs::canonical(buffer.data()).string();
}

TempFolder::~TempFolder() {
  // The overload with an error code reports a failed removal without throwing, since an exception
  // leaving a destructor would end the program.
  std::error_code ignored;
  fs::remove_all(_root, ignored);
}

std::string TempFolder::Windows(const std::string& iRelative) const {
  std::string windows;
  // An empty relative path takes the root alone, so the result has no trailing separator.
  const velos::Status status =
      velos::FromNative(iRelative.empty() ? _root : _root + "/" + iRelative, windows);
  VELCheck(status.ok(), "FromNative(temporary folder)");
  return windows;
}

void TempFolder::WriteFile(const std::string& iRelative, std::size_t iSize) const {
  const fs::path path = fs::path(_root) / iRelative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string(iSize, 'x');
  VELCheck(static_cast<bool>(out), "write a file of the temporary folder");
}

void TempFolder::MakeFolder(const std::string& iRelative) const {
  fs::create_directories(fs::path(_root) / iRelative);
}

HRESULT BenchProvider::OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag) {
  return VELDocumentServices::Open(iDocId, oDocument, iFlag);
}

HRESULT BenchProvider::GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode,
                                              VELLibStatus& oStatus) {
  if (iDescriptor == nullptr) return E_FAIL;
  return iDescriptor->GetAccessRight(iMode, oStatus);
}

ProviderSetup::ProviderSetup() : _provider(new BenchProvider) {
  _context.SetPLMBatchProviderName("File");
  _context.SetPLMBatchOutProviderName("File");
  _context.SetWriteMode(2);
  _provider->SetBatchContext(&_context);
}

ProviderSetup::~ProviderSetup() {
  // The destructor's body runs before the members are destroyed, so _context still exists while
  // the provider lets go.
  _provider->Release();
}

void ProviderSetup::SetTag(const std::string& iTag, const std::string& iValue) {
  VELListValVELUnicodeString values;
  values.Append(U(iValue));
  _provider->SetParameterValue(U(iTag), values, nullptr);
}

VELListValVELUnicodeString PathList(const std::string& iDir, int iCount) {
  VELListValVELUnicodeString list;
  for (int i = 0; i < iCount; ++i) {
    // Number 250 gives \d2\f250.model under iDir; a count of zero gives an empty list.
    list.Append(U(iDir + "\\d" + std::to_string(i / 100) + "\\f" + std::to_string(i) + ".model"));
  }
  return list;
}

VELDocument* OpenDocument(const std::string& iWindowsPath) {
  const VELBaseUnknown_var environment = VELBaseUnknown_var::Adopt(VELDocEnvManager::GetEnvironment("File"));
  if (!environment) return nullptr;
  VELIDocId* id = nullptr;
  static_cast<VELIDocEnvironment*>(environment.get())->GetDocIdFromIdentifier(U(iWindowsPath), "", id);
  const VELBaseUnknown_var idHolder = VELBaseUnknown_var::Adopt(id);
  VELDocument* document = nullptr;
  // The identifier call's own result is not read: a null id stands for its failure, and is tested
  // before Open uses it.
  if (id == nullptr || FAILED(VELDocumentServices::Open(id, document, 0)) || document == nullptr)
    return nullptr;
  VELLockDocument(document);
  return document;
}

}  // namespace micro
