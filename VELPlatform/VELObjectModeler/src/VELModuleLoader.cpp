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
  // The folder is listed through the OS layer, which takes Windows paths.
  std::string windowsFolder;
  std::vector<velos::DirectoryEntry> entries;
  velos::Status status = velos::FromNative(iNativeFolder, windowsFolder);
  if (status.ok()) status = velos::ListDirectory(windowsFolder, entries);
  if (!status.ok()) {
    AddError(oError, "cannot list the module folder " + iNativeFolder + ": " + status.message);
    return -1;
  }
  const std::string suffix = kModuleSuffix;
  int loaded = 0;
  for (const velos::DirectoryEntry& entry : entries) {  // sorted by name
    if (entry.kind != velos::EntryKind::Regular || entry.name.size() <= suffix.size() ||
        entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string fileError;
    const std::string file = iNativeFolder + (iNativeFolder.back() == '/' ? "" : "/") + entry.name;
    if (SUCCEEDED(Load(file, &fileError))) {
      ++loaded;
    } else {
      AddError(oError, fileError);
    }
  }
  return loaded;
}
