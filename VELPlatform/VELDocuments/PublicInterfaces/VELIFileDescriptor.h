// File descriptors: what the platform knows of a document file without opening it.
#pragma once

#include "VELBaseUnknown.h"
#include "VELDocumentsExport.h"
#include "VELUnicodeString.h"

// An access status: 0 means that the access is granted, 1 that it is denied.
using VELLibStatus = int;

extern VEL_DOCUMENTS_EXPORT const VELIID IID_VELIFileDescriptor;

class VEL_DOCUMENTS_EXPORT VELIFileDescriptor : public VELBaseUnknown {
 public:
  virtual VELUnicodeString GetPath() const = 0;
  // iMode 4 asks for read access, 2 for write access, 6 for both. oStatus 0 when granted, 1 when denied;
  // a negative result when the file can no longer be looked at (oStatus is then 1).
  virtual HRESULT GetAccessRight(int iMode, VELLibStatus& oStatus) = 0;
};

class VEL_DOCUMENTS_EXPORT VELxPDMInternalDescriptor {
 public:
  // A descriptor holding one reference for the caller, for a path that names a regular file; E_FAIL (and
  // null) for anything else: nothing there, a directory, a FIFO, a device, a path that cannot be translated.
  static HRESULT CreateFileDescriptor(const VELUnicodeString& iPath, VELIFileDescriptor*& oDescriptor);
};
