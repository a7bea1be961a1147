// Owning forms of the platform's path joining and resolving, which hand back new strings or null, and the
// output check of a name in a directory.
#pragma once

#include <memory>

#include "PLMBatchInfraServices.h"
#include "VELPath.h"
#include "VELUnicodeString.h"

namespace plmbatchfile {

// iDirectory and iName joined with one backslash; null when they cannot be joined (one of them empty).
inline std::unique_ptr<VELUnicodeString> JoinPath(const VELUnicodeString& iDirectory,
                                                  const VELUnicodeString& iName) {
  VELUnicodeString* joined = nullptr;
  VELMakePath(&iDirectory, &iName, &joined);
  return std::unique_ptr<VELUnicodeString>(joined);
}

// The resolved (canonical) form of iPath; null when it cannot be resolved.
inline std::unique_ptr<VELUnicodeString> RealPath(const VELUnicodeString& iPath) {
  VELUnicodeString* resolved = nullptr;
  VELGetRealPath(&iPath, &resolved, 0);
  return std::unique_ptr<VELUnicodeString>(resolved);
}

// The output check (mode 2) of iName in iDirectory: oState 0 nothing there, 1 a writable file, -1 a file
// that cannot be written. Answers the check's code, or E_FAIL when the two cannot be joined (no check is
// made then and oState is 0).
inline HRESULT CheckFileIn(const VELUnicodeString& iDirectory, const VELUnicodeString& iName, int& oState) {
  oState = 0;
  const std::unique_ptr<VELUnicodeString> path = JoinPath(iDirectory, iName);
  if (!path) return E_FAIL;
  return PLMBatchInfraServices::CheckIfFile(*path, oState, 2, 0);
}

}  // namespace plmbatchfile
