// What the micro-benchmarks share: a folder on the real disk, a provider bound to a batch context that
// writes, tags set by name, lists of paths and documents opened from real files.
#pragma once

#include <cstddef>
#include <string>

#include "PLMBatchProviderFileAdapter.h"
#include "VELBatchContext.h"
#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

class VELDocument;

namespace micro {

VELUnicodeString U(const std::string& iText);

// A fresh folder under the system temporary directory, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The Windows form of a path in the folder ("" for the folder itself; "/" separates the levels given).
  std::string Windows(const std::string& iRelative = "") const;
  // Creates a file of iSize bytes, and the folders on its way.
  void WriteFile(const std::string& iRelative, std::size_t iSize) const;
  void MakeFolder(const std::string& iRelative) const;

 private:
  std::string _root;  // native
};

// The provider as its implementation class is: both document hooks bound to the platform's services.
class BenchProvider : public PLMBatchProviderFileAdapter {
 protected:
  HRESULT OpenDocumentFiltered(VELIDocId* iDocId, VELDocument*& oDocument, unsigned char iFlag) override;
  HRESULT GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode, VELLibStatus& oStatus) override;
};

// A provider bound to a batch context that writes with "File" as its output provider. The provider goes
// with its last reference, released here.
class ProviderSetup {
 public:
  ProviderSetup();
  ~ProviderSetup();
  ProviderSetup(const ProviderSetup&) = delete;
  ProviderSetup& operator=(const ProviderSetup&) = delete;

  PLMBatchProviderFileAdapter& Provider() { return *_provider; }
  VELBatchContext& Context() { return _context; }
  void SetTag(const std::string& iTag, const std::string& iValue);

 private:
  VELBatchContext _context;
  BenchProvider* _provider;
};

// iCount paths of distinct file names, 100 to a folder: <iDir>\d<i / 100>\f<i>.model.
VELListValVELUnicodeString PathList(const std::string& iDir, int iCount);

// The document of a file (Windows path), opened and locked as the input side leaves it; it stays in the
// session until VELDocumentServices::CloseAll. Null when it cannot be opened.
VELDocument* OpenDocument(const std::string& iWindowsPath);

}  // namespace micro
