#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "VELOMModule.h"
#include "VELOS.h"

namespace {

#if defined(_WIN32)
constexpr const char* kModuleSuffix = ".dll";
#else
constexpr const char* kModuleSuffix = ".so";
#endif

void AddError(std::string* oError, const std::string& iLine) {
  if (!oError) return;
  if (!oError->empty()) *oError += '\n';
  *oError += iLine;
}

}  // namespace

HRESULT VELModuleLoader::Load(const std::string& iNativePath, std::string* oError) {
  if (oError) oError->clear();
  if (iNativePath.empty()) {
    AddError(oError, "no module file named");
    return E_INVALIDARG;
  }
  // Loading runs the module's static initialisers, which record its module object; a file loaded before
  // is not initialised again, so its entries never run twice.
  void* handle = nullptr;
  const velos::Status status = velos::LoadLibrary(iNativePath, handle);
  if (!status.ok()) {
    AddError(oError, "cannot load the module " + iNativePath + ": " + status.message);
    return E_FAIL;
  }
  VELOMModule::RunPendingRegistrations();
  return S_OK;
}

int VELModuleLoader::LoadDirectory(const std::string& iNativeFolder, std::string* oError) {
  if (oError) oError->clear();
  std::error_code error;
  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator entries(iNativeFolder, error);
  if (error) {
    AddError(oError, "cannot list the module folder " + iNativeFolder + ": " + error.message());
    return 0;
  }
  // Stepped with an error code: the range-for form throws when a step fails.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::directory_entry& entry = *entries;
    std::error_code kindError;
    if (entry.path().extension() == kModuleSuffix && entry.is_regular_file(kindError)) {
      files.push_back(entry.path());
    }
  }
  if (error)
    AddError(oError, "cannot list the whole module folder " + iNativeFolder + ": " + error.message());
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const std::filesystem::path& file : files) {
    std::string fileError;
    if (SUCCEEDED(Load(file.string(), &fileError))) {
      ++loaded;
    } else {
      AddError(oError, fileError);
    }
  }
  return loaded;
}
