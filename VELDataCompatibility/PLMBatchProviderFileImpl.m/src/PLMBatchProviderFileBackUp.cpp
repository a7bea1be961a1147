#include "PLMBatchProviderFileBackUp.h"

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFilePaths.h"

namespace {

// How many numbered names are looked at after the plain one.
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

VELUnicodeString FreeBackUpName(const VELUnicodeString& iDirectory, const VELUnicodeString& iBaseName) {
  VELUnicodeString name = iBaseName;
  for (int number = 1; number <= kMostNumberedNames && IsTaken(iDirectory, name); ++number) {
    VELUnicodeString suffix;
    suffix.ConvertNumToString(number, "%d");
    name = iBaseName + "." + suffix;
  }
  return name;
}

}  // namespace plmbatchfile
