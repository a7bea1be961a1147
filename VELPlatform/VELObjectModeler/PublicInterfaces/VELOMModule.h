// Modules: how a shared library makes its classes known to the object modeler.
//
// A module puts the addresses of its registration entries in its registration section, named "qzyom"
// (on ELF one section bounded by the linker's __start_qzyom/__stop_qzyom; on PE the group qzyom$a,
// qzyom$m, qzyom$z with a null word at each end). At load time its one VELOMModule object is constructed
// from the bounds of that section; the constructor only records the module. The loader then runs the
// entries of every module recorded during the load, once each, before it returns; null words are skipped.
#pragma once

#include <string>

#include "VELObjectModelerExport.h"
#include "VELTypes.h"

class VELOMModule;

// A registration entry: registers the module's classes and answers the module object.
using VELRegistrationEntry = VELOMModule* (*)();

struct VELOMModuleInfo {
  const VELRegistrationEntry* first;  // the first word of the registration section
  const VELRegistrationEntry* last;   // the last word (excluded when it is the end bound)
};

class VEL_OM_EXPORT VELOMModule {
 public:
  explicit VELOMModule(const VELOMModuleInfo& iInfo);
  ~VELOMModule();
  VELOMModule(const VELOMModule&) = delete;
  VELOMModule& operator=(const VELOMModule&) = delete;

  // Runs the entries of every module recorded and not yet run; answers how many entries ran. The loader
  // calls it; so can a program linked with a module at build time.
  static int RunPendingRegistrations();

 private:
  VELOMModuleInfo _info;
  bool _registered = false;
};

class VEL_OM_EXPORT VELModuleLoader {
 public:
  // Loads a module file (native path) and runs its registrations; the module stays loaded for the life of
  // the process. Loading a file again does nothing more. On failure oError says why.
  static HRESULT Load(const std::string& iNativePath, std::string* oError = nullptr);
  // Loads every module file (".so" / ".dll") of a folder, in name order; answers how many were loaded, or
  // -1 when the folder cannot be listed. oError collects one line per failure.
  static int LoadDirectory(const std::string& iNativeFolder, std::string* oError = nullptr);
};
