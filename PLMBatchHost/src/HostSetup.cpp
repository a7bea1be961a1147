/*
 * Prepares the process and the batch context for a run. SetUpHost maps the drives, registers
 * document types, sets the dry-run and durability switches, chooses the language, opens the trace
 * and loads the modules, stopping at the first failure without undoing earlier steps. SetUpContext
 * then fills the context from the batch file and the options, and makes it current. It belongs
 * after SetUpHost, since its mapping directories may lie on drives that are mapped there.
 */
#include "HostSetup.h"

#include "HostPaths.h"
#include "HostText.h"
#include "PLMBatchInfraServices.h"
#include "VELCatalogs.h"
#include "VELDictionary.h"
#include "VELDocumentTypes.h"
#include "VELOMModule.h"
#include "VELOS.h"
#include "VELTrace.h"

namespace plmbatch {
namespace {

// Falls back to "." when the program's own path cannot be found, so catalogs and modules are then
// looked for relative to the current folder.
std::string ExecutableFolder() {
  std::string exe;
  if (!velos::ExecutablePath(exe).ok()) return ".";
  std::size_t slash = exe.find_last_of("/\\");
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The module folder of an installation, from the program's folder (PREFIX/bin): PREFIX/lib/plmbatch/modules.
std::string ModulesBeside(const std::string& iProgramFolder) {
  // "/opt/x/bin" gives "/opt/x/lib/plmbatch/modules". A folder without a separator, such as ".",
  // has no parent to cut to and goes up by "/.." instead.
  const std::size_t slash = iProgramFolder.find_last_of("/\\");
  const std::string prefix =
      slash == std::string::npos ? iProgramFolder + "/.." : iProgramFolder.substr(0, slash);
  return prefix + "/lib/plmbatch/modules";
}

}  // namespace

std::string LanguageFromEnvironment() {
  // The first variable that is set and not empty decides, even when it is not French: LC_ALL=C
  // with LANG=fr_FR gives "en". Only the start of the value is compared, so "fr_CA.UTF-8" gives
  // "fr".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value;
    if (velos::GetEnvironmentVariable(name, value) && !value.empty())
      return value.rfind("fr", 0) == 0 ? "fr" : "en";
  }
  return "en";
}

void ChooseLanguage(const std::string& iLanguage) {
  // The result of the load is not looked at: without catalog files the run goes on with the
  // compiled-in English.
  VELCatalogs::LoadDirectory(ExecutableFolder() + "/../share/plmbatch/catalogs");
  VELCatalogs::SetLanguage(iLanguage.empty() ? LanguageFromEnvironment() : iLanguage);
}

bool SetUpHost(const BatchFile& iBatch, const HostOptions& iOptions, std::string& oError) {
  for (const DriveEntry& drive : iBatch.drives) {
    std::string root;
    if (!ToNativeFolder(drive.root, iBatch.folder, root, oError)) {
      oError = iBatch.path + ":" + std::to_string(drive.line) + ": " + oError;
      return false;
    }
    // A mistyped root would make every path of the drive fail one by one: it is the batch's error.
    velos::EntryInfo info;
    // The entry is looked up by its Windows form, so the root is translated first. A root that
    // cannot be translated, does not exist or is no folder gets the same message.
    std::string windowsRoot;
    if (!velos::FromNative(root, windowsRoot).ok() ||
        !velos::GetEntryInfo(windowsRoot, info, velos::AccessChecks::None).ok() ||
        info.kind != velos::EntryKind::Directory) {
      oError = iBatch.path + ":" + std::to_string(drive.line) + ": " +
               HostText("File.DriveRootMissing", {std::string(1, drive.letter), drive.root});
      return false;
    }
    velos::Status mapped = velos::MapDrive(drive.letter, root);
    if (!mapped.ok()) {
      oError = iBatch.path + ":" + std::to_string(drive.line) + ": " + mapped.message;
      return false;
    }
  }
  for (const NamedValue& type : iBatch.documentTypes)
    VELDocumentTypes::Register(VELUnicodeString(type.name.c_str()), VELUnicodeString(type.value.c_str()));

  velos::SetDryRun(iOptions.dryRun);
  // Either side can ask for durable copies; neither can switch off what the other asked for.
  PLMBatchInfraServices::SetDurableCopies(iOptions.durable || iBatch.durable);

  const std::string home = ExecutableFolder();
  // Done before the trace and the modules, so that their error texts come in the chosen language.
  ChooseLanguage(iOptions.language);

  if (iOptions.trace) {
    if (iOptions.traceFile.empty()) {
      BatchTrace.SendToStandardError();
    } else if (!BatchTrace.SendToFile(iOptions.traceFile)) {
      oError = HostText("Setup.TraceFile", {iOptions.traceFile});
      return false;
    }
    // Switched on only once the destination is settled; a trace file that cannot be opened ends
    // the setup before this.
    BatchTrace.SetActive(true);
  }

  // The folder installed beside the program may be absent; a folder the user names must load.
  std::string why;
  const std::string installed = ModulesBeside(home);
  VELModuleLoader::LoadDirectory(installed, &why);
  std::string searched = installed;
  // Only a negative result is a failure here. A folder that loads nothing passes, and the search
  // for a provider below decides whether the run can go on.
  for (const std::string& folder : iOptions.modulePaths) {
    if (VELModuleLoader::LoadDirectory(folder, &why) < 0) {
      oError = HostText("Setup.Modules", {folder, why});
      return false;
    }
    searched += ", " + folder;
  }
  // No provider at all: the program was copied without its modules, say where they were looked for.
  if (VELDictionary::ListImplementations("VELIPLMBatchProvider").empty()) {
    oError = HostText("Setup.NoModules", {searched});
    return false;
  }
  return true;
}

bool SetUpContext(const BatchFile& iBatch, const HostOptions& iOptions, VELBatchContext& ioContext,
                  std::string& oError) {
  ioContext.SetPLMBatchProviderName(VELUnicodeString(iBatch.input.provider.c_str()));
  if (iBatch.output.present)
    ioContext.SetPLMBatchOutProviderName(VELUnicodeString(iBatch.output.provider.c_str()));
  ioContext.SetWriteMode(iBatch.output.present ? 2 : 0);
  ioContext.SetBatchOwner(iBatch.owner);
  for (const NamedValue& mapping : iBatch.mappingDirectories) {
    std::string windows;
    // An empty value is set as it is. Converted, it would be taken as a relative path and become
    // the batch file's own folder.
    if (!mapping.value.empty() && !ToProviderPath(mapping.value, iBatch.folder, windows, oError)) {
      oError = iBatch.path + ":" + std::to_string(mapping.line) + ": " + oError;
      return false;
    }
    ioContext.SetMappingDirectory(VELUnicodeString(mapping.name.c_str()), VELUnicodeString(windows.c_str()));
  }
  for (const NamedValue& variable : iBatch.variables)
    ioContext.SetVariable(VELUnicodeString(variable.name.c_str()), VELUnicodeString(variable.value.c_str()));
  // Set after the batch's variables, so that a value from the command line wins over one of the
  // same name in the batch.
  for (const auto& [name, value] : iOptions.variables)
    ioContext.SetVariable(VELUnicodeString(name.c_str()), VELUnicodeString(value.c_str()));
  // Last, so that a context left half filled by a failed mapping never becomes the current one.
  ioContext.MakeCurrent();
  return true;
}

}  // namespace plmbatch
