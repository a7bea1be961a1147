/*
 * Decides where a report may go, writes it there, and opens report files for reading.
 * CheckReportPath fills a ReportDestination, and the writing functions act on its kind and native
 * path without checking again, so it has to come first. Its real form serves only to compare the
 * destination with the run's own files. A report held as one text takes the same way as one made
 * in pieces, and reading is separate from all of this.
 */
#include "ReportFile.h"

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "HostPaths.h"
#include "HostText.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

// An empty result means that the real form could not be had; callers must test for it before
// comparing.
std::string RealOf(const std::string& iWindows) {
  std::string real;
  return velos::RealPath(iWindows, real, /*followLast=*/true).ok() ? real : std::string();
}

// The folder of a Windows path ("C:\" for one in a drive root); "" when it names none.
std::string FolderOf(const std::string& iWindows) {
  // "C:\r.json" has its last backslash at 2, so three characters are kept and the root stays
  // "C:\"; "C:\a\r.json" has it at 4 and gives "C:\a".
  const std::size_t slash = iWindows.find_last_of('\\');
  return slash == std::string::npos ? std::string() : iWindows.substr(0, slash == 2 ? 3 : slash);
}

}  // namespace

bool CheckReportPath(const std::string& iPath, const std::string& iOwnFile, ReportDestination& oDestination,
                     std::string& oError) {
  // Clears what an earlier call left. After a false return the fields may be partly filled and are
  // not to be used.
  oDestination = ReportDestination{};
  if (iPath == "-") {
    oDestination.kind = ReportDestination::Kind::StandardOutput;
    return true;
  }
  std::string windows;
  velos::Status status = velos::FromNative(iPath, windows);
  velos::EntryInfo info;
  if (status.ok()) status = velos::GetEntryInfo(windows, info, velos::AccessChecks::None);
  if (!status.ok()) {
    oError = HostText("Error.ReportPath", {iPath, status.message});
    return false;
  }
  // A name that is free yet passes both this test and the one for kind Other, and is handled as a
  // whole file.
  if (info.kind == velos::EntryKind::Directory) {
    oError = HostText("Error.ReportPath", {iPath, HostText("Why.IsAFolder")});
    return false;
  }
  oDestination.real = RealOf(windows);
  if (info.kind == velos::EntryKind::Other) {
    // A device, a FIFO or a terminal (or a link to one): written into, never replaced.
    oDestination.kind = ReportDestination::Kind::Stream;
    // The path stays as given, where a whole file takes its real form instead.
    oDestination.native = iPath;
    return true;
  }
  // A regular file, or a name free yet, in a folder that must be there and take a new file.
  oDestination.native = oDestination.real.empty() ? iPath : oDestination.real;
  std::string folder = FolderOf(windows), realWindows;
  // For a link, the folder that matters is the one its target lies in, not the one holding the
  // link. If that cannot be found, the folder of the given path is checked.
  if (!oDestination.real.empty() && velos::FromNative(oDestination.real, realWindows).ok()) {
    const std::string realFolder = FolderOf(realWindows);
    if (!realFolder.empty()) folder = realFolder;
  }
  velos::EntryInfo above;
  if (folder.empty() || !velos::GetEntryInfo(folder, above, velos::AccessChecks::None).ok() ||
      above.kind != velos::EntryKind::Directory) {
    oError = HostText("Error.ReportPath", {iPath, HostText("Why.NoSuchFolder")});
    return false;
  }
  if (!velos::MayCreateIn(folder)) {
    oError = HostText("Error.ReportPath", {iPath, HostText("Why.PermissionDenied")});
    return false;
  }
  std::string ownWindows;
  // The test for an empty real form is needed: two paths whose real forms are both unknown would
  // otherwise compare as the same file.
  if (!iOwnFile.empty() && velos::FromNative(iOwnFile, ownWindows).ok() &&
      RealOf(ownWindows) == oDestination.real && !oDestination.real.empty()) {
    oError = HostText("Error.ReportIsOwn", {iPath, iOwnFile});
    return false;
  }
  return true;
}

std::string OwnFileAt(const ReportDestination& iDestination, const std::vector<std::string>& iFiles) {
  // Only a whole file is replaced by the report, so the other kinds cannot clash with a file of
  // the run.
  if (iDestination.kind != ReportDestination::Kind::WholeFile || iDestination.real.empty()) return "";
  const auto found = std::find(iFiles.begin(), iFiles.end(), iDestination.real);
  return found == iFiles.end() ? "" : *found;
}

bool WriteReport(const ReportDestination& iDestination, const std::string& iText, std::string& oError) {
  return WriteReportFrom(
      iDestination, [&iText](const velos::ContentWriter& iWrite) { return iWrite(iText); }, oError);
}

bool WriteReportFrom(const ReportDestination& iDestination, const velos::ContentProducer& iProduce,
                     std::string& oError) {
  velos::Status status = velos::Status::Ok();
  switch (iDestination.kind) {
    case ReportDestination::Kind::StandardOutput:
      status = iProduce([](std::string_view iPiece) {
        std::cout.write(iPiece.data(), static_cast<std::streamsize>(iPiece.size()));
        return std::cout ? velos::Status::Ok() : velos::Status{EIO, "cannot write the standard output"};
      });
      // Output may still sit in the stream's buffer after the last piece, so a failure to write it
      // can show only at this flush.
      if (status.ok() && !(std::cout << std::flush))
        status = velos::Status{EIO, "cannot write the standard output"};
      break;
    case ReportDestination::Kind::Stream: {
      velos::AppendFile stream;
      status = stream.Open(iDestination.native);
      if (status.ok())
        status = iProduce([&stream](std::string_view iPiece) { return stream.Append(iPiece); });
      break;
    }
    case ReportDestination::Kind::WholeFile:
      status = velos::WriteWholeFileFrom(iDestination.native, iProduce);
      break;
  }
  // oError is left untouched on success.
  if (!status.ok()) oError = status.message;
  return status.ok();
}

namespace {

class FileSource : public ReportSource {
 public:
  bool Read(char* oBuffer, std::size_t iCapacity, std::size_t& oRead, std::string& oError) override {
    const velos::Status status = reader.Read(oBuffer, iCapacity, oRead);
    if (!status.ok()) oError = status.message;
    return status.ok();
  }
  velos::NativeFileReader reader;
};

}  // namespace

// The reader is opened inside the source that owns it, so the file stays open for as long as the
// caller keeps the returned pointer.
std::unique_ptr<ReportSource> ReportFileSource(const std::string& iPath, std::uint64_t iMostBytes,
                                               std::string& oError) {
  auto source = std::make_unique<FileSource>();
  const velos::Status status = source->reader.Open(iPath, iMostBytes);
  if (status.ok()) return source;
  oError = status.message;
  return nullptr;
}

}  // namespace plmbatch
