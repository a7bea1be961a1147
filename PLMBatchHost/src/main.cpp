// plmbatch: runs batches of the product-data batch framework.
#include <algorithm>
#include <cerrno>
#include <iostream>

#include <CLI/CLI.hpp>

#include "BatchChecks.h"
#include "BatchFile.h"
#include "BatchRun.h"
#include "CommandLine.h"
#include "HostSetup.h"
#include "HostText.h"
#include "Progress.h"
#include "ReceivingFolders.h"
#include "ReportFile.h"
#include "ReportMerge.h"
#include "RunIdentity.h"
#include "RunOutput.h"
#include "RunReport.h"
#include "Suggestion.h"
#include "Undo.h"
#include "VELOS.h"

namespace {

constexpr int kExitFatal = 2;
constexpr int kExitUsage = 64;
// A shard's report is read whole; one of millions of documents is a few hundred MiB.
constexpr std::uint64_t kMostReportBytes = std::uint64_t{4} << 30;

struct CommonArguments {
  std::string batchFile;
  std::vector<std::string> variables;
  plmbatch::HostOptions options;
};

bool ParseVariables(const std::vector<std::string>& iWritten, plmbatch::HostOptions& oOptions) {
  for (const std::string& item : iWritten) {
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) {
      std::cerr << "plmbatch: " << plmbatch::HostText("Error.Variable", {item}) << "\n";
      return false;
    }
    oOptions.variables.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  return true;
}

// A message that names the batch file (with its line) is said as it is; another one names the program.
void PrintError(const plmbatch::BatchFile& iBatch, const std::string& iError) {
  const bool located = !iBatch.path.empty() && iError.rfind(iBatch.path + ":", 0) == 0;
  std::cerr << (located ? "" : "plmbatch: ") << iError << "\n";
}

// Reads the batch file, sets up the host and checks the whole batch; prints the problems (warnings too)
// when iSayProblems. False when the batch cannot be read or the host set up; oChecked is false when the
// check found an error.
bool Prepare(CommonArguments& ioArgs, plmbatch::BatchFile& oBatch, bool& oChecked, bool iSayProblems = true) {
  std::string error;
  if (!ParseVariables(ioArgs.variables, ioArgs.options)) return false;
  oBatch.path = ioArgs.batchFile;
  std::vector<plmbatch::BatchProblem> problems;
  if (!plmbatch::ReadBatchFile(ioArgs.batchFile, oBatch, error) ||
      !plmbatch::PrepareBatch(oBatch, ioArgs.options, problems, oChecked, error)) {
    PrintError(oBatch, error);
    return false;
  }
  if (iSayProblems)
    for (const plmbatch::BatchProblem& problem : problems)
      PrintError(oBatch, plmbatch::Located(oBatch, problem));
  return true;
}

// Where a report goes, checked before anything is written; false with the reason said.
bool CheckReport(const std::string& iPath, const std::string& iOwnFile,
                 plmbatch::ReportDestination& oDestination) {
  std::string error;
  if (plmbatch::CheckReportPath(iPath, iOwnFile, oDestination, error)) return true;
  std::cerr << "plmbatch: " << error << "\n";
  return false;
}

// Written whole or not at all where it is a file (a killed run never leaves half a report, nor loses the one
// there before), never over iOwnFiles (real forms: the files the command read or wrote).
bool WriteJsonFile(const std::string& iPath, const plmbatch::ReportDestination& iDestination,
                   const nlohmann::ordered_json& iJson, const std::vector<std::string>& iOwnFiles = {}) {
  if (const std::string own = plmbatch::OwnFileAt(iDestination, iOwnFiles); !own.empty()) {
    std::cerr << "plmbatch: " << plmbatch::HostText("Error.ReportIsOwn", {iPath, own}) << "\n";
    return false;
  }
  std::string error;
  const bool written = plmbatch::WriteReport(iDestination, plmbatch::JsonText(iJson) + "\n", error);
  if (!written)
    std::cerr << "plmbatch: " << plmbatch::HostText("Error.Report", {iPath}) << ": " << error << "\n";
  return written;
}

// The real forms of the files a run read and wrote: its sources, targets and back-ups.
std::vector<std::string> RunFiles(const plmbatch::RunResult& iResult) {
  plmbatch::RealForms real;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < iResult.documents.size(); ++i) {
    const plmbatch::DocumentResult d = iResult.documents.WithoutDisplay(i);
    files.push_back(real.OfTarget(d.id));
    if (d.save.target) files.push_back(real.OfTarget(*d.save.target));
    for (const std::string& backUp : d.save.backUps) files.push_back(real.OfTarget(backUp));
  }
  return files;
}

// A --var value that is no NAME=VALUE is a usage error: its text, else "".
std::string VariableArgument(const std::string& iText) {
  const std::size_t equals = iText.find('=');
  return equals == std::string::npos || equals == 0 ? plmbatch::HostText("Error.Variable", {iText}) : "";
}

// --lang, which every command takes (its value is read before the parse: LanguageArgument).
void AddLanguage(CLI::App& iCommand, std::string& oLanguage) {
  iCommand.add_option("--lang", oLanguage, plmbatch::HostText("Help.Lang"))
      ->check([](const std::string& iText) {
        return iText == "en" || iText == "fr" ? std::string() : plmbatch::HostText("Error.Lang", {iText});
      })
      ->type_name("en|fr");
}

// --jobs N, 1 <= N <= 256: a usage error in the run's words otherwise.
std::string JobsArgument(const std::string& iText) {
  const bool number =
      !iText.empty() && iText.size() <= 3 && iText.find_first_not_of("0123456789") == std::string::npos;
  const int jobs = number ? std::stoi(iText) : 0;
  return jobs >= 1 && jobs <= 256 ? "" : plmbatch::HostText("Error.Jobs", {iText});
}

void AddCommon(CLI::App& iCommand, CommonArguments& ioArgs) {
  using plmbatch::HostText;
  iCommand.set_help_flag("-h,--help", HostText("Help.Help"));
  iCommand.add_option("batch", ioArgs.batchFile, HostText("Help.Batch"))
      ->required()
      ->type_name(HostText("Help.File"));
  iCommand.add_option("--var", ioArgs.variables, HostText("Help.Var"))
      ->check(VariableArgument)
      ->type_name(HostText("Help.Assignment"));
  iCommand.add_option("--module-path", ioArgs.options.modulePaths, HostText("Help.ModulePath"))
      ->type_name(HostText("Help.Folder"));
  AddLanguage(iCommand, ioArgs.options.language);
}

// The language of the messages before the command line is parsed, so that help and errors speak it too.
std::string LanguageArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--lang" && i + 1 < argc) return argv[i + 1];
    if (argument.rfind("--lang=", 0) == 0) return argument.substr(7);
  }
  return "";
}

// "K/N", 0 <= K < N: the K-th of N shards.
bool ParseShard(const std::string& iText, plmbatch::Shard& oShard) {
  const std::size_t slash = iText.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == iText.size() ||
      iText.find_first_not_of("0123456789/") != std::string::npos ||
      iText.find('/', slash + 1) != std::string::npos || iText.size() > 12)
    return false;
  // Each number fits an int (at most 9 digits before one is looked at); a larger one is refused, not cut.
  const std::string index = iText.substr(0, slash), count = iText.substr(slash + 1);
  if (index.size() > 9 || count.size() > 9) return false;
  oShard.index = std::stoi(index);
  oShard.count = std::stoi(count);
  return oShard.index < oShard.count;
}

std::string ShardArgument(const std::string& iText) {
  plmbatch::Shard shard;
  return ParseShard(iText, shard) ? "" : plmbatch::HostText("Error.Shard", {iText});
}

// report merge: the shards' reports read and checked one at a time, then joined as the merged report is
// written; the exit code is the whole batch's.
int MergeReports(const std::vector<std::string>& iFiles, const std::string& iMerged) {
  plmbatch::ReportDestination destination;
  if (!CheckReport(iMerged, "", destination)) return kExitFatal;
  std::vector<std::string> inputs;
  std::vector<plmbatch::ShardReportFile> reports;
  for (const std::string& file : iFiles) {
    std::string windows, real;
    if (velos::FromNative(file, windows).ok() && velos::RealPath(windows, real).ok()) inputs.push_back(real);
    reports.push_back({file, [file](std::string& oError) {
                         return plmbatch::ReportFileSource(file, kMostReportBytes, oError);
                       }});
  }
  if (const std::string own = plmbatch::OwnFileAt(destination, inputs); !own.empty()) {
    std::cerr << "plmbatch: " << plmbatch::HostText("Error.ReportIsOwn", {iMerged, own}) << "\n";
    return kExitFatal;
  }
  plmbatch::MergePlan plan;
  std::string error;
  if (!plmbatch::CheckShardReports(reports, plan, error)) {
    std::cerr << "plmbatch: " << error << "\n";
    return kExitFatal;
  }
  std::string mergeError, writeError;
  const bool written = plmbatch::WriteReportFrom(
      destination,
      [&](const velos::ContentWriter& iWrite) {
        velos::Status status = velos::Status::Ok();
        const bool merged = plmbatch::WriteMergedReport(
            plan, reports,
            [&](std::string_view iPiece) {
              status = iWrite(iPiece);
              return status.ok();
            },
            mergeError);
        return merged || !status.ok() ? status : velos::Status{EIO, mergeError};
      },
      writeError);
  if (!written) {
    std::cerr << "plmbatch: "
              << (mergeError.empty() ? plmbatch::HostText("Error.Report", {iMerged}) + ": " + writeError
                                     : mergeError)
              << "\n";
    return kExitFatal;
  }
  return plan.exitCode;
}

// Where a command's lines and summary go: standard output, unless the report is written there.
std::ostream& LinesStream(const plmbatch::ReportDestination& iReport) {
  return iReport.kind == plmbatch::ReportDestination::Kind::StandardOutput ? std::cerr : std::cout;
}

// undo: the run that wrote iRunReport put back; lines as run prints them, the exit code as the undo went.
int UndoRun(const std::string& iRunReport, bool iDryRun, bool iQuiet, const std::string& iUndoReport) {
  plmbatch::ReportDestination destination;
  if (!iUndoReport.empty() && !CheckReport(iUndoReport, iRunReport, destination)) return kExitFatal;
  std::string text;
  const bool read = velos::ReadNativeFile(iRunReport, kMostReportBytes, text).ok();
  const nlohmann::json report = plmbatch::ParseRunReport(text);
  std::vector<plmbatch::UndoItem> items;
  std::string error;
  if (!read || report.is_discarded()) {
    std::cerr << "plmbatch: " << iRunReport << ": " << plmbatch::HostText("Error.NotAReport") << "\n";
    return kExitFatal;
  }
  if (!plmbatch::ReadUndoItems(report, items, error)) {
    std::cerr << "plmbatch: " << iRunReport << ": " << error << "\n";
    return kExitFatal;
  }
  std::ostream& lines = LinesStream(destination);
  const plmbatch::UndoResult result = plmbatch::Undo(items, iDryRun, [&](const plmbatch::UndoneDocument& d) {
    const bool problem = d.action == plmbatch::UndoAction::Left || !d.backUpsLeft.empty();
    if (problem || !iQuiet) (problem ? std::cerr : lines) << plmbatch::UndoLine(d, iDryRun) << std::flush;
  });
  lines << plmbatch::UndoSummary(result) << std::flush;
  if (!iUndoReport.empty() && !WriteJsonFile(iUndoReport, destination, plmbatch::UndoToJson(result)))
    return kExitFatal;
  return result.exitCode;
}

// The run's lines as they happen, the progress line, and the stop requests asked between documents.
plmbatch::RunEvents LiveEvents(plmbatch::RunOutput& ioOutput, plmbatch::ProgressLine& ioProgress,
                               const velos::StopRequests& iStops, bool iDryRun) {
  plmbatch::RunEvents events;
  events.refused = [&ioOutput](const plmbatch::CandidateResult& c) {
    ioOutput.Write(plmbatch::RefusedLine(c));
  };
  // No progress event where no line is drawn: the run then builds no name to show in it.
  if (ioProgress.Enabled()) {
    events.progress = [&ioProgress](int done, int total, const std::string& current) {
      ioProgress.Update(done, total, current);
    };
  }
  events.done = [&ioOutput, iDryRun](const plmbatch::DocumentResult& d) {
    if (ioOutput.Wants(plmbatch::IsProblem(d))) ioOutput.Write(plmbatch::DocumentLine(d, iDryRun));
  };
  events.stopRequested = [&iStops] { return iStops.Requested() != 0; };
  return events;
}

}  // namespace

int main(int argc, char** argv) {
  using plmbatch::HostText;
  // Under a file-size limit, a copy too large for it fails alone ("File too large") and the run goes on.
  velos::FailWritesPastTheFileSizeLimit();
  plmbatch::ChooseLanguage(LanguageArgument(argc, argv));
  if (const std::string unknown = plmbatch::UnknownCommandText(argc, argv); !unknown.empty()) {
    std::cerr << "plmbatch: " << unknown << "\n";
    return kExitUsage;
  }
  CLI::App app{HostText("Help.Program")};
  app.formatter(plmbatch::HelpFormatter());
  app.set_help_flag("-h,--help", HostText("Help.Help"));
  app.set_version_flag("--version", "plmbatch 0.1.0", HostText("Help.Version"));
  app.require_subcommand(1);

  CommonArguments run, check, tags;
  bool dryRun = false, quiet = false, noProgress = false, durable = false, checksum = false,
       checkJson = false, tagsJson = false;
  std::string reportFile, traceFile, shard;

  CLI::App* runCommand = app.add_subcommand("run", HostText("Help.Run"));
  AddCommon(*runCommand, run);
  runCommand->add_flag("--dry-run", dryRun, HostText("Help.DryRun"));
  runCommand->add_option("--report", reportFile, HostText("Help.Report"))->type_name(HostText("Help.File"));
  // Only --trace=FILE names a file: the word after --trace is the command's own (the batch file, say).
  runCommand->add_flag("--trace{}", traceFile, HostText("Help.Trace"));
  runCommand->add_flag("--durable", durable, HostText("Help.Durable"));
  runCommand->add_flag("--checksum", checksum, HostText("Help.Checksum"));
  runCommand->add_flag("--quiet", quiet, HostText("Help.Quiet"));
  runCommand->add_flag("--no-progress", noProgress, HostText("Help.NoProgress"));
  runCommand->add_option("--jobs", run.options.jobs, HostText("Help.Jobs"))
      ->check(JobsArgument)
      ->default_val(plmbatch::DefaultJobs())
      ->type_name(HostText("Help.Count"));
  // A worker of a run started again by it (where no copy of a process can be made): not for users.
  bool asWorker = false;
  runCommand->add_flag("--worker", asWorker)->group("");
  runCommand->add_option("--shard", shard, HostText("Help.Shard"))
      ->check(ShardArgument)
      ->type_name(HostText("Help.ShardName"));

  CLI::App* checkCommand = app.add_subcommand("check", HostText("Help.Check"));
  AddCommon(*checkCommand, check);
  checkCommand->add_flag("--json", checkJson, HostText("Help.CheckJson"));

  CLI::App* tagsCommand = app.add_subcommand("tags", HostText("Help.Tags"));
  AddCommon(*tagsCommand, tags);
  tagsCommand->add_flag("--json", tagsJson, HostText("Help.TagsJson"));
  CLI::App* reportCommand = app.add_subcommand("report", HostText("Help.ReportCommand"));
  reportCommand->require_subcommand(1);
  CLI::App* mergeCommand = reportCommand->add_subcommand("merge", HostText("Help.Merge"));
  std::vector<std::string> shardReports;
  std::string mergedReport;
  mergeCommand->add_option("reports", shardReports, HostText("Help.ShardReports"))
      ->required()
      ->type_name(HostText("Help.File"));
  mergeCommand->add_option("-o", mergedReport, HostText("Help.MergedReport"))
      ->required()
      ->type_name(HostText("Help.File"));
  std::string mergeLanguage, undoLanguage;  // taken before the parse (LanguageArgument)
  AddLanguage(*mergeCommand, mergeLanguage);
  CLI::App* undoCommand = app.add_subcommand("undo", HostText("Help.Undo"));
  std::string undoReport, undoOwnReport;
  bool undoDryRun = false, undoQuiet = false;
  undoCommand->add_option("report", undoReport, HostText("Help.UndoReport"))
      ->required()
      ->type_name(HostText("Help.File"));
  undoCommand->add_flag("--dry-run", undoDryRun, HostText("Help.UndoDryRun"));
  undoCommand->add_flag("--quiet", undoQuiet, HostText("Help.Quiet"));
  undoCommand->add_option("--report", undoOwnReport, HostText("Help.Report"))
      ->type_name(HostText("Help.File"));
  AddLanguage(*undoCommand, undoLanguage);
  for (CLI::App* command : {runCommand, checkCommand, tagsCommand, reportCommand, undoCommand})
    command->group(HostText("Help.Commands"));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    std::cerr << "plmbatch: " << plmbatch::UsageErrorText(app, e) << "\n";
    return kExitUsage;
  }

  plmbatch::BatchFile batch;
  if (runCommand->parsed()) {
    run.options.dryRun = dryRun;
    run.options.durable = durable;
    run.options.checksum = checksum;
    if (!shard.empty()) ParseShard(shard, run.options.shard);
    if (runCommand->count("--trace") > 0) {
      run.options.trace = true;
      run.options.traceFile = traceFile;
    }
    run.options.workerArguments.assign(argv + 1, argv + argc);
    // A worker started again takes the identity's facts of its admissions as the parent does.
    run.options.reported = !reportFile.empty();
    if (asWorker) {
      // Its share comes from the parent, which said the batch's problems and tells the outcomes.
      velos::StopRequests stops;
      bool checked = false;
      if (!Prepare(run, batch, checked, /*iSayProblems=*/false) || !checked) return kExitFatal;
      plmbatch::RunEvents events;
      events.stopRequested = [&stops] { return stops.Requested() != 0; };
      return plmbatch::RunAsWorker(batch, run.options, events);
    }
    bool checked = false;
    if (!Prepare(run, batch, checked) || !checked) return kExitFatal;
    plmbatch::ReportDestination destination;
    if (!reportFile.empty() && !CheckReport(reportFile, run.batchFile, destination)) return kExitFatal;
    if (destination.kind == plmbatch::ReportDestination::Kind::WholeFile) {
      run.options.report = reportFile;
      run.options.reportReal = destination.real;
    }
    plmbatch::ProgressLine progress(std::cerr, !noProgress && velos::IsTerminal(2));
    std::ostream& lines = LinesStream(destination);
    plmbatch::RunOutput output(lines, std::cerr, quiet, velos::IsTerminal(&lines == &std::cout ? 1 : 2),
                               progress);
    velos::StopRequests stops;
    plmbatch::RunResult result = plmbatch::RunBatch(batch, run.options, plmbatch::RunScope::Full,
                                                    LiveEvents(output, progress, stops, dryRun));
    if (result.interrupted) result.exitCode = 128 + stops.Requested();
    output.Summary(plmbatch::SummaryLine(result));
    if (!result.fatal.empty()) PrintError(batch, result.fatal);
    if (!result.reportOwnFile.empty()) return kExitFatal;
    if (!reportFile.empty() &&
        !WriteJsonFile(reportFile, destination,
                       plmbatch::RunToJson(result, plmbatch::IdentifyRun(batch, run.options, result)),
                       RunFiles(result)))
      return kExitFatal;
    return result.exitCode;
  }
  if (mergeCommand->parsed()) return MergeReports(shardReports, mergedReport);
  if (undoCommand->parsed()) return UndoRun(undoReport, undoDryRun, undoQuiet, undoOwnReport);
  if (checkCommand->parsed()) {
    // The admission is shown even when the check found errors: every problem of the batch is said at once.
    bool checked = false;
    if (!Prepare(check, batch, checked)) return kExitFatal;
    plmbatch::RunResult result = plmbatch::RunBatch(batch, check.options, plmbatch::RunScope::AdmissionOnly);
    if (checkJson) {
      std::cout << plmbatch::JsonText(plmbatch::AdmissionToJson(result)) << "\n";
    } else {
      plmbatch::PrintAdmission(result, std::cout);
      if (!result.inputReport.empty()) std::cout << "\nReport:\n" << result.inputReport;
    }
    if (!result.fatal.empty()) PrintError(batch, result.fatal);
    return checked ? result.exitCode : kExitFatal;
  }
  bool checked = false;
  if (!Prepare(tags, batch, checked) || !checked) return kExitFatal;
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
