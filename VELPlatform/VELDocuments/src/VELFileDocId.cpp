/*
 * Holds the identifier, type and null flag given at construction and hands them back unchanged.
 * Nothing here examines the path: whoever creates the id decides whether it is null, and even a
 * null id still answers its identifier text, so callers must ask IsNull before using that text as
 * a path.
 */
#include "VELFileDocId.h"

#include "VELDocumentsMeta.h"

VELFileDocId::VELFileDocId(const VELUnicodeString& iIdentifier, const VELUnicodeString& iType, bool iIsNull)
    : _identifier(iIdentifier), _type(iType), _isNull(iIsNull) {}

HRESULT VELFileDocId::GetIdentifierText(VELUnicodeString& oText) const {
  oText = _identifier;
  return S_OK;
}

HRESULT VELFileDocId::GetDocumentType(VELUnicodeString& oType) const {
  oType = _type;
  return S_OK;
}

VELUnicodeString VELFileDocId::GetEnvironmentName() const {
  return "File";
}

HRESULT VELFileDocId::QueryInterface(const VELIID& iIID, void** oObject) {
  return veldoc::QueryOwnInterface<VELIDocId>(this, IID_VELIDocId, iIID, oObject);
}

int VELFileDocId::IsNull() const {
  return _isNull ? 1 : 0;
}

const VELMetaClass* VELFileDocId::GetMetaObject() const {
  return MetaObject();
}

const VELMetaClass* VELFileDocId::MetaObject() {
  static const VELMetaClass* const meta = veldoc::ComponentMeta("VELFileDocId", sizeof(VELFileDocId));
  return meta;
}
