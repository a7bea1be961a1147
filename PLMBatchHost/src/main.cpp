// plmbatch: runs batches of the product-data batch framework.
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "BatchFile.h"
#include "BatchRun.h"
#include "HostSetup.h"
#include "Progress.h"
#include "RunOutput.h"
#include "RunReport.h"
#include "VELOS.h"

namespace {

constexpr int kExitFatal = 2;
constexpr int kExitUsage = 64;

struct CommonArguments {
  std::string batchFile;
  std::vector<std::string> variables;
  plmbatch::HostOptions options;
};

bool ParseVariables(const std::vector<std::string>& iWritten, plmbatch::HostOptions& oOptions) {
  for (const std::string& item : iWritten) {
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) {
      std::cerr << "plmbatch: --var needs NAME=VALUE, not \"" << item << "\"\n";
      return false;
    }
    oOptions.variables.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return true;
}

// Reads the batch file and sets up the host; prints the problem and answers false when it cannot.
bool Prepare(CommonArguments& ioArgs, plmbatch::BatchFile& oBatch) {
  std::string error;
  if (!ParseVariables(ioArgs.variables, ioArgs.options)) return false;
  if (!plmbatch::ReadBatchFile(ioArgs.batchFile, oBatch, error) ||
      !plmbatch::SetUpHost(oBatch, ioArgs.options, error)) {
    std::cerr << "plmbatch: " << error << "\n";
    return false;
  }
  return true;
}

bool WriteJsonFile(const std::string& iPath, const nlohmann::ordered_json& iJson) {
  std::ofstream out(iPath, std::ios::binary | std::ios::trunc);
  out << plmbatch::JsonText(iJson) << "\n";
  out.close();
  if (!out) std::cerr << "plmbatch: " << iPath << ": cannot write the report\n";
  return static_cast<bool>(out);
}

void AddCommon(CLI::App& iCommand, CommonArguments& ioArgs) {
  iCommand.add_option("batch", ioArgs.batchFile, "The batch file (XML)")->required();
  iCommand.add_option("--var", ioArgs.variables, "Set a batch variable (NAME=VALUE), over the batch file's");
  iCommand.add_option("--module-path", ioArgs.options.modulePaths, "Also load the provider modules of DIR");
  iCommand.add_option("--lang", ioArgs.options.language, "Language of the messages")
      ->check(CLI::IsMember({"en", "fr"}));
}

// The run's lines as they happen, the progress line, and the stop requests asked between documents.
plmbatch::RunEvents LiveEvents(plmbatch::RunOutput& ioOutput, plmbatch::ProgressLine& ioProgress,
                               const velos::StopRequests& iStops, bool iDryRun) {
  plmbatch::RunEvents events;
  events.refused = [&ioOutput](const plmbatch::CandidateResult& c) {
    ioOutput.Write(plmbatch::RefusedLine(c));
  };
  events.progress = [&ioProgress](int done, int total, const std::string& current) {
    ioProgress.Update(done, total, current);
  };
  events.done = [&ioOutput, iDryRun](const plmbatch::DocumentResult& d) {
    ioOutput.Write(plmbatch::DocumentLine(d, iDryRun));
  };
  events.stopRequested = [&iStops] { return iStops.Requested() != 0; };
  return events;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"plmbatch: runs batches that copy product-data documents with the File provider"};
  app.set_version_flag("--version", "plmbatch 0.1.0");
  app.require_subcommand(1);

  CommonArguments run, check, tags;
  bool dryRun = false, quiet = false, noProgress = false, durable = false, checkJson = false,
       tagsJson = false;
  std::string reportFile, traceFile;

  CLI::App* runCommand = app.add_subcommand("run", "Run a batch: admit, select, open and save its documents");
  AddCommon(*runCommand, run);
  runCommand->add_flag("--dry-run", dryRun, "Read the real disk but create, copy and back up nothing");
  runCommand->add_option("--report", reportFile, "Write the JSON report to FILE");
  runCommand->add_option("--trace", traceFile, "Write the batch trace to standard error, or to FILE")
      ->expected(0, 1)
      ->default_str("");
  runCommand->add_flag("--durable", durable,
                       "Sync each copy before it takes its name, and the names before the report");
  runCommand->add_flag("--quiet", quiet, "Print the summary line only");
  runCommand->add_flag("--no-progress", noProgress, "Never show the progress line");

  CLI::App* checkCommand =
      app.add_subcommand("check", "Admit the input candidates only, and show the verdicts");
  AddCommon(*checkCommand, check);
  checkCommand->add_flag("--json", checkJson, "Print the input part of the run report as JSON");

  CLI::App* tagsCommand =
      app.add_subcommand("tags", "Show each provider's tags after the batch file was applied");
  AddCommon(*tagsCommand, tags);
  tagsCommand->add_flag("--json", tagsJson, "Print the tags as JSON");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }

  plmbatch::BatchFile batch;
  if (runCommand->parsed()) {
    run.options.dryRun = dryRun;
    run.options.durable = durable;
    if (runCommand->count("--trace") > 0) {
      run.options.trace = true;
      run.options.traceFile = traceFile;
    }
    if (!Prepare(run, batch)) return kExitFatal;
    plmbatch::ProgressLine progress(std::cerr, !noProgress && velos::IsTerminal(2));
    plmbatch::RunOutput output(std::cout, std::cerr, quiet, velos::IsTerminal(1), progress);
    velos::StopRequests stops;
    plmbatch::RunResult result = plmbatch::RunBatch(batch, run.options, plmbatch::RunScope::Full,
                                                    LiveEvents(output, progress, stops, dryRun));
    if (result.interrupted) result.exitCode = 128 + stops.Requested();
    output.Summary(plmbatch::SummaryLine(result));
    if (!result.fatal.empty()) std::cerr << "plmbatch: " << batch.path << ": " << result.fatal << "\n";
    if (!reportFile.empty() && !WriteJsonFile(reportFile, plmbatch::RunToJson(result))) return kExitFatal;
    return result.exitCode;
  }
  if (checkCommand->parsed()) {
    if (!Prepare(check, batch)) return kExitFatal;
    plmbatch::RunResult result = plmbatch::RunBatch(batch, check.options, plmbatch::RunScope::AdmissionOnly);
    if (checkJson) {
      std::cout << plmbatch::JsonText(plmbatch::AdmissionToJson(result)) << "\n";
    } else {
      plmbatch::PrintAdmission(result, std::cout);
      if (!result.inputReport.empty()) std::cout << "\nReport:\n" << result.inputReport;
    }
    if (!result.fatal.empty()) std::cerr << "plmbatch: " << result.fatal << "\n";
    return result.exitCode;
  }
  if (!Prepare(tags, batch)) return kExitFatal;
  std::vector<std::pair<std::string, plmbatch::TagReport>> sides;
  std::string error;
  if (!plmbatch::ReportTags(batch, tags.options, sides, error)) {
    std::cerr << "plmbatch: " << error << "\n";
    return kExitFatal;
  }
  if (tagsJson) {
    std::cout << plmbatch::JsonText(plmbatch::TagsToJson(sides)) << "\n";
  } else {
    plmbatch::PrintTags(sides, std::cout);
  }
  return 0;
}
