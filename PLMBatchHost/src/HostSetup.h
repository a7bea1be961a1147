// What the host sets up before a batch runs: drives, catalogs and language, trace, document types,
// modules, and the batch context itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BatchFile.h"
#include "VELBatchContext.h"
#include "WorkPlan.h"

namespace plmbatch {

struct HostOptions {
  bool dryRun = false;
  bool durable = false;
  bool trace = false;
  bool checksum = false;  // an unchanged document (modified="auto") is one whose target has its bytes
  int jobs = 1;           // worker processes for the save (at most: see WorkPlan.h)
  Shard shard;            // the one partition of the batch this run saves
  std::string traceFile;  // empty: standard error
  std::string language;   // "en" or "fr"; empty: from the locale variables
  std::vector<std::string> modulePaths;
  std::vector<std::pair<std::string, std::string>> variables;  // --var NAME=VALUE, over the batch's
  // The report's path as given and the real form of the file it is to be written whole at ("" when none): a
  // run of which it is a source or a target stops before anything is written.
  std::string report;
  std::string reportReal;
  bool reported = false;  // a report is written (to a file or a stream): the run's identity is taken
  // The run's command line after the program's name, to start a worker with where no copy of the running
  // process can be made (Windows); empty: no worker is started so.
  std::vector<std::string> workerArguments;
};

// The language that LC_ALL, LC_MESSAGES or LANG names: "fr" for fr_*, else "en".
std::string LanguageFromEnvironment();

// Loads the catalog files installed beside the program and sets the language of every message: iLanguage,
// or the environment's when it is empty.
void ChooseLanguage(const std::string& iLanguage);

// Applies the options and the batch file's drives and document types, loads the catalogs and the
// modules. False with oError on a fatal problem (a drive root that cannot be used, a module folder or
// module that cannot be loaded, a trace file that cannot be opened).
bool SetUpHost(const BatchFile& iBatch, const HostOptions& iOptions, std::string& oError);

// Fills a batch context from the batch file: provider names, write mode, owner, mapping directories
// (converted to Windows form) and variables. False with oError when a mapping directory cannot be
// converted.
bool SetUpContext(const BatchFile& iBatch, const HostOptions& iOptions, VELBatchContext& ioContext,
                  std::string& oError);

}  // namespace plmbatch
