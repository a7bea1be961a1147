// The "File" environment: turns file paths into document ids. One object lives for the whole process.
#pragma once

#include "VELIDocEnvironment.h"

class VELFileDocEnvironment final : public VELIDocEnvironment {
 public:
  // The process's environment with one reference for the caller; null when it could not be created.
  static VELFileDocEnvironment* Acquire();

  VELUnicodeString GetName() const override;
  HRESULT GetDocIdFromIdentifier(const VELUnicodeString& iIdentifier, const VELUnicodeString& iType,
                                 VELIDocId*& oDocId) override;

  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override;
  using VELBaseUnknown::QueryInterface;
  const VELMetaClass* GetMetaObject() const override;
  static const VELMetaClass* MetaObject();

 private:
  VELFileDocEnvironment() = default;
};
