// XXXConvertName: the canonical Windows form of a name (mode 0) or its native form (mode 2).
#include "PLMBatchFileServices.h"
#include "VELOS.h"

namespace {

// A name written the native way (it starts with "/") is first brought to its Windows form.
bool ToWindows(const std::string& iName, std::string& oWindows) {
  if (!iName.empty() && iName.front() == '/') return velos::FromNative(iName, oWindows).ok();
  return velos::CanonicalWindowsPath(iName, oWindows).ok();
}

}  // namespace

VELUnicodeString PLMBatchFileServices::XXXConvertName(VELUnicodeString iName, VELBatchContext* /*iContext*/,
                                                      int iMode) {
  if (iName.IsEmpty()) return iName;
  const std::string name = iName.ToUtf8();
  std::string windows;
  if (iMode == 0) {
    // A name already in its canonical form (the usual case) is handed back as it is: no conversion.
    if (!ToWindows(name, windows) || windows == name) return iName;
    return VELUnicodeString(windows);
  }
  if (iMode == 2) {
    std::string native;
    if (!ToWindows(name, windows) || !velos::ToNative(windows, native).ok()) return iName;
    return VELUnicodeString(native);
  }
  return iName;
}
