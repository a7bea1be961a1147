// Where a JSON report goes, checked before a run writes anything: standard output ("-"), a device, a FIFO or
// a terminal (written into, never replaced), or a regular file or a name free yet (written whole, through a
// link to where it leads), never a file of the run's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JsonCursor.h"
#include "VELOS.h"

namespace plmbatch {

struct ReportDestination {
  enum class Kind { StandardOutput, Stream, WholeFile };
  Kind kind = Kind::WholeFile;
  std::string native;  // the path written (for a whole file: where a link at the path leads)
  std::string real;    // its real form, for telling it from the run's own files
};

// False with oError (the system's reason) when no report can be written at iPath: a folder, a folder that
// does not exist or may not be written into, or a path that names iOwnFile (the batch file).
bool CheckReportPath(const std::string& iPath, const std::string& iOwnFile, ReportDestination& oDestination,
                     std::string& oError);

// The run's own file among iFiles (real forms) that the report would replace, or "".
std::string OwnFileAt(const ReportDestination& iDestination, const std::vector<std::string>& iFiles);

// Writes iText where iDestination says; false with oError.
bool WriteReport(const ReportDestination& iDestination, const std::string& iText, std::string& oError);
// The same with a text made in pieces (velos::WriteWholeFileFrom); iProduce may be called twice for a whole
// file.
bool WriteReportFrom(const ReportDestination& iDestination, const velos::ContentProducer& iProduce,
                     std::string& oError);

// A report file (a native path, at most iMostBytes) read a block at a time; null with oError.
std::unique_ptr<ReportSource> ReportFileSource(const std::string& iPath, std::uint64_t iMostBytes,
                                               std::string& oError);

}  // namespace plmbatch
