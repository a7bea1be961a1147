#include "PLMBatchProviderFileBackUp.h"

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFilePaths.h"
#include "VELTime.h"

namespace {

// How many numbered names are tried after the plain one before the back-up is given up.
constexpr int kMostNumberedNames = 9999;

// True when something (a file or a directory) already bears iName in iDirectory.
bool IsTaken(const VELUnicodeString& iDirectory, const VELUnicodeString& iName) {
  const std::unique_ptr<VELUnicodeString> path = plmbatchfile::JoinPath(iDirectory, iName);
  if (!path) return false;
  int state = 0;
  if (FAILED(PLMBatchInfraServices::CheckIfFile(*path, state, 0, 0))) return false;
  return state != 0 || PLMBatchInfraServices::CheckIfDirectory(*path) != 1;
}

}  // namespace

namespace plmbatchfile {

VELUnicodeString BackUpBaseName(const VELUnicodeString& iName) {
  return iName + ".DLC." + VELTime().ConvertToString("%Y.%m.%d_%H.%M.%S", 0);
}

HRESULT BackUpFile(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                   VELUnicodeString& oBackUpName) {
  const VELUnicodeString base = BackUpBaseName(iName);
  oBackUpName = base;
  HRESULT result = PLMBatchInfraServices::CopyOneFileToNewName(iDirectory, iName, iDirectory, oBackUpName);
  // The copy refuses a taken name without changing it; any other refusal ends the attempts.
  for (int number = 1; FAILED(result) && number <= kMostNumberedNames && IsTaken(iDirectory, oBackUpName);
       ++number) {
    VELUnicodeString suffix;
    suffix.ConvertNumToString(number, "%d");
    oBackUpName = base + "." + suffix;
    result = PLMBatchInfraServices::CopyOneFileToNewName(iDirectory, iName, iDirectory, oBackUpName);
  }
  return result;
}

}  // namespace plmbatchfile
