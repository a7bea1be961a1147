// The descriptor of a regular file: its path, and its access rights asked of the file system on demand.
#pragma once

#include "VELIFileDescriptor.h"
#include "VELUnicodeString.h"

class VELFileDescriptor final : public VELIFileDescriptor {
 public:
  explicit VELFileDescriptor(const VELUnicodeString& iPath);

  VELUnicodeString GetPath() const override;
  HRESULT GetAccessRight(int iMode, VELLibStatus& oStatus) override;

  HRESULT QueryInterface(const VELIID& iIID, void** oObject) override;
  using VELBaseUnknown::QueryInterface;
  const VELMetaClass* GetMetaObject() const override;
  static const VELMetaClass* MetaObject();

 private:
  VELUnicodeString _path;
};
