// Document types, known by file extension. The table is empty until the host registers types.
#pragma once

#include "VELDocumentsExport.h"
#include "VELUnicodeString.h"

class VEL_DOCUMENTS_EXPORT VELDocumentTypes {
 public:
  // Registers (or replaces) the type of an extension, given without its dot; extensions compare without
  // regard to letter case.
  static void Register(const VELUnicodeString& iExtension, const VELUnicodeString& iTypeName);
  // The type of a file path or name by its extension, or "" when the extension is unknown or absent.
  static VELUnicodeString TypeOfPath(const VELUnicodeString& iPath);
  static void Clear();
};
