// The document id of the "File" environment: the path of the file, kept as it was given.
#pragma once

#include "VELIDocId.h"
#include "VELUnicodeString.h"

class VELFileDocId final : public VELIDocId {
 public:
  // iIsNull: the identifier cannot name a file; the id then stands for nothing (IsNull answers 1).
  VELFileDocId(const VELUnicodeString& iIdentifier, const VELUnicodeString& iType, bool iIsNull);

  HRESULT GetIdentifierText(VELUnicodeString& oText) const override;
  HRESULT GetDocumentType(VELUnicodeString& oType) const override;
  VELUnicodeString GetEnvironmentName() const override;

  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override;
  using VELBaseUnknown::QueryInterface;
  int IsNull() const override;
  const VELMetaClass* GetMetaObject() const override;
  static const VELMetaClass* MetaObject();

 private:
  VELUnicodeString _identifier;
  VELUnicodeString _type;
  bool _isNull;
};
