/*
 * Turns a RunResult, which it leaves unchanged, into its two outward forms: verdict lines for the
 * terminal and an ordered JSON report. Both draw on the same DocumentResult flags and save status,
 * but a conflict replaces the verdict in the text and stands beside the status in the JSON. Names
 * in the verdict lines have their control characters escaped, while the JSON values keep strings
 * as they are until JsonText serialises them. The functions share no state, so they can be called
 * in any order once the result is filled in.
 */
#include "RunReport.h"

#include <cstdio>

#include "HostPaths.h"
#include "HostText.h"
#include "PLMBatchSavePlan.h"
#include "ShownText.h"

namespace plmbatch {
namespace {

// A catalog message on one line: the line break and blanks that end it dropped, any other control
// character (a name's own line break) escaped.
std::string OneLine(std::string iText) {
  while (!iText.empty() && (iText.back() == '\n' || iText.back() == ' ')) iText.pop_back();
  // The trim has to come first: escaped here, the closing line break would no longer be found at
  // the end and would show in the line.
  return LineText(iText);
}

// Takes the most telling source there is: the open report, else the save's messages, else its
// report, else the bare HRESULT. The result is empty when none of them says anything and
// saveResult is a success.
std::string Reason(const DocumentResult& iDoc) {
  if (!iDoc.opened) return OneLine(iDoc.openReport.empty() ? HostText("Reason.NotOpened") : iDoc.openReport);
  std::string reason;
  for (const MessageRecord& m : iDoc.messages) {
    // Skipped before the separator is chosen, so that it leaves no stray "; " behind.
    if (m.number == PLMBatchSaveMessage::kWritten) continue;
    // The messages are sentences, one after the other; a text that ends without a full stop is set apart.
    const char* between = reason.empty() ? "" : reason.back() == '.' ? " " : "; ";
    // Texts "A is locked.", "Retry" and "B" become "A is locked. Retry; B".
    reason += between + OneLine(m.text);
  }
  if (reason.empty()) reason = OneLine(iDoc.saveReport);
  // Added before the test below, so a reason of the save's own is enough to keep the HRESULT out
  // of the text.
  if (!iDoc.save.reason.empty()) reason += " (" + OneLine(iDoc.save.reason) + ")";
  // FAILED looks at the sign bit: 0x80004005 is told, a success code such as S_FALSE (1) is not.
  if (reason.empty() && FAILED(iDoc.saveResult))
    reason = HostText("Reason.ProviderAnswered", {HresultText(iDoc.saveResult)});
  return reason;
}

// Shared by AdmissionToJson and RunToJson, so that a candidate has the same shape in both, in the
// order of the result.
nlohmann::ordered_json CandidatesJson(const RunResult& iResult) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CandidateResult& c : iResult.candidates) {
    list.push_back({{"path", c.path},
                    {"converted", c.converted},
                    {"display", c.display},
                    {"verdict", c.verdict},
                    {"message", c.message}});
    // JsonText puts replacement characters for bytes that are not UTF-8, after which two different
    // paths could read the same; the hexadecimal copy keeps the exact bytes.
    if (!IsValidUtf8(c.path)) list.back()["pathBytes"] = HexBytes(c.path);
  }
  return list;
}

}  // namespace

std::string HresultText(HRESULT iResult) {
  char text[16];
  // HRESULT is signed: the cast makes -2147467259 print as 0x80004005. The ten characters and the
  // closing null fit in the buffer.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(iResult));
  return text;
}

// Marked as a problem, so RunOutput::Write sends it to standard error even in a quiet run.
OutputLine RefusedLine(const CandidateResult& iCandidate) {
  return {VerdictColumn("Verdict.Refused") + LineText(iCandidate.display) + ": " +
              OneLine(iCandidate.reason) + "\n",
          true};
}

// Accepted and refused candidates go to one stream here, in candidate order, so the problem flag
// of RefusedLine is dropped. A verdict of 0 is acceptance, any other number a refusal.
void PrintAdmission(const RunResult& iResult, std::ostream& oOut) {
  for (const CandidateResult& c : iResult.candidates)
    oOut << (c.verdict == 0 ? VerdictColumn("Verdict.Accepted") + LineText(c.display) + "\n"
                            : RefusedLine(c).text);
}

namespace {

// What a line adds after a document's target: the back-ups its save made, and a fallback.
std::string Notes(const DocumentResult& iDocument) {
  std::string notes;
  if (!iDocument.save.backUps.empty()) {
    std::string names;
    // "D:\out\a.bak" is shown as "a.bak". Without a backslash find_last_of gives npos, and npos +
    // 1 wraps to 0, which keeps the whole string.
    for (const std::string& backUp : iDocument.save.backUps)
      names += (names.empty() ? "" : ", ") + LineText(backUp.substr(backUp.find_last_of('\\') + 1));
    notes += " (" + HostText("Note.BackUp", {names}) + ")";
  }
  if (iDocument.save.fallback) notes += " (" + HostText("Note.Fallback") + ")";
  return notes;
}

// Null keeps unknown facts apart from those of an empty file, whose size is a real 0.
nlohmann::ordered_json FactsJson(const PLMBatchFileFacts& iFacts) {
  return iFacts.known ? nlohmann::ordered_json{{"size", iFacts.size}, {"modifiedNs", iFacts.modifiedNs}}
                      : nlohmann::ordered_json(nullptr);
}

// What `plmbatch undo` needs to put the document's save back: what its target became, the back-up that holds
// the file it replaced, the back-ups by copy with what they hold, and the folders made for it (native paths).
nlohmann::ordered_json UndoFacts(const SaveRecord& iSave) {
  nlohmann::ordered_json copies = nlohmann::ordered_json::array(), folders = nlohmann::ordered_json::array();
  for (std::size_t b = 0; b < iSave.backUps.size(); ++b) {
    // keptReplaced is an index into backUps, and that back-up is told under its own key below.
    // With three back-ups and keptReplaced 1, the copies are 0 and 2; a negative index leaves all
    // three.
    if (static_cast<int>(b) == iSave.keptReplaced) continue;
    // The facts run parallel to backUps but may be fewer; default facts stand in for the missing
    // ones instead of a read past the end.
    const PLMBatchFileFacts facts = b < iSave.backUpFacts.size() ? iSave.backUpFacts[b] : PLMBatchFileFacts{};
    copies.push_back({{"path", ForDisplay(iSave.backUps[b])}, {"holds", FactsJson(facts)}});
  }
  for (const std::string& folder : iSave.foldersMade) folders.push_back(ForDisplay(folder));
  // An index outside backUps gives null here, and the loop above has then listed every back-up as
  // a copy.
  const bool kept =
      iSave.keptReplaced >= 0 && static_cast<std::size_t>(iSave.keptReplaced) < iSave.backUps.size();
  return {{"written", FactsJson(iSave.written)},
          {"keptReplaced", kept ? nlohmann::ordered_json(
                                      ForDisplay(iSave.backUps[static_cast<std::size_t>(iSave.keptReplaced)]))
                                : nlohmann::ordered_json(nullptr)},
          {"copies", copies},
          {"foldersMade", folders}};
}

// The report's word for what the save did.
const char* StatusOf(const DocumentResult& iDocument) {
  // Asked before opened, so that a document whose outcome was not reported is "unknown" rather
  // than "failed".
  if (iDocument.lost) return "unknown";
  if (!iDocument.opened) return "failed";
  switch (iDocument.save.status) {
    case PLMBatchSaveStatus::Written:
      return "written";
    case PLMBatchSaveStatus::Replaced:
      return "replaced";
    case PLMBatchSaveStatus::Failed:
      return "failed";
    case PLMBatchSaveStatus::Unchanged:
      return "unchanged";
    case PLMBatchSaveStatus::NotWritten:
    // The report has no word of its own for None, where DocumentLine shows such a document as
    // opened. With no default label, a compiler can warn of a status added to the enumeration and
    // not handled here.
    case PLMBatchSaveStatus::None:
      break;
  }
  return "notWritten";
}

}  // namespace

namespace {

// Where a document whose save is unknown was to go: its planned folder, and its name there when the plan
// knows it.
std::string PlannedTarget(const DocumentResult& iDocument) {
  // The folder alone serves the text line; RunToJson tests the name itself and writes a null
  // target in this case.
  if (iDocument.plannedName.empty()) return iDocument.plannedFolder;
  // The separator follows the folder's own style: "/out/parts" and "a.x" give "/out/parts/a.x",
  // while "C:\out\" already ends with its separator and gets no second one.
  const char separator = iDocument.plannedFolder.find('/') != std::string::npos ? '/' : '\\';
  const bool ends = !iDocument.plannedFolder.empty() && iDocument.plannedFolder.back() == separator;
  return iDocument.plannedFolder + (ends ? "" : std::string(1, separator)) + iDocument.plannedName;
}

}  // namespace

// Tells a problem without the cost of building its line. A save that succeeded counts too when its
// target is in conflict or it fell back.
bool IsProblem(const DocumentResult& iDocument) {
  return iDocument.lost || iDocument.conflict || !iDocument.opened ||
         iDocument.save.status == PLMBatchSaveStatus::Failed || FellBack(iDocument.save);
}

// The order of the tests decides the verdict: lost, then conflict, then the status, so a replaced
// file that is also in conflict is told as a conflict. The flag of the result picks the stream and
// whether a quiet run shows the line.
OutputLine DocumentLine(const DocumentResult& iDocument, bool iDryRun) {
  const std::string shown = LineText(iDocument.display);
  const std::string target = LineText(ForDisplay(iDocument.save.target.value_or("")));
  if (iDocument.lost)
    return {VerdictColumn("Verdict.Unknown") + shown + " -> " + LineText(PlannedTarget(iDocument)) + ": " +
                HostText("Reason.Lost") + "\n",
            true};
  if (iDocument.conflict)
    return {VerdictColumn("Verdict.Conflict") + shown + " -> " + target + ": " + HostText("Reason.Conflict") +
                Notes(iDocument) + "\n",
            true};
  // A document that did not open counts as failed whatever its save status holds, and Reason then
  // takes its open report.
  switch (iDocument.opened ? iDocument.save.status : PLMBatchSaveStatus::Failed) {
    case PLMBatchSaveStatus::Written:
    case PLMBatchSaveStatus::Replaced: {
      const bool replaced = iDocument.save.status == PLMBatchSaveStatus::Replaced;
      const char* verdict = iDryRun    ? (replaced ? "Verdict.WouldReplace" : "Verdict.WouldWrite")
                            : replaced ? "Verdict.Replaced"
                                       : "Verdict.Written";
      // A fallback makes even a successful save a problem, so that a quiet run still shows it.
      return {VerdictColumn(verdict) + shown + " -> " + target + Notes(iDocument) + "\n",
              FellBack(iDocument.save)};
    }
    case PLMBatchSaveStatus::Unchanged:
      return {VerdictColumn("Verdict.Unchanged") + shown + " -> " + target + "\n", false};
    case PLMBatchSaveStatus::NotWritten:
      return {VerdictColumn("Verdict.NotWritten") + shown + ": " + Reason(iDocument) + "\n", false};
    case PLMBatchSaveStatus::Failed:
      // The notes belong here too, as a save can have made back-ups before it failed.
      return {VerdictColumn("Verdict.Failed") + shown + ": " + Reason(iDocument) + Notes(iDocument) + "\n",
              true};
    case PLMBatchSaveStatus::None:
      break;
  }
  // Reached with status None: the document opened and no save outcome is recorded.
  return {VerdictColumn("Verdict.Opened") + shown + "\n", false};
}

// The first five counts are told even when zero; the later ones are added when they are above
// zero, which keeps the line of an ordinary run short.
std::string SummaryLine(const RunResult& iResult) {
  const RunSummary& s = iResult.summary;
  std::string line =
      HostText(iResult.dryRun ? "Summary.DryRun" : "Summary",
               {std::to_string(s.candidates), std::to_string(s.refused), std::to_string(s.written),
                std::to_string(s.notWritten), std::to_string(s.failed)});
  if (s.unchanged > 0) line += HostText("Summary.Unchanged", {std::to_string(s.unchanged)});
  if (s.fellBack > 0) line += HostText("Summary.FellBack", {std::to_string(s.fellBack)});
  if (s.conflicts > 0) line += HostText("Summary.Conflicts", {std::to_string(s.conflicts)});
  if (s.unknown > 0) line += HostText("Summary.Unknown", {std::to_string(s.unknown)});
  // Sets the documents that have a result against those selected, for example 12 of 40.
  if (iResult.interrupted)
    line += " " + HostText("Summary.Interrupted",
                           {std::to_string(iResult.documents.size()), std::to_string(iResult.selected)});
  return line + "\n";
}

void PrintTags(const std::vector<std::pair<std::string, TagReport>>& iSides, std::ostream& oOut) {
  for (const auto& [role, report] : iSides) {
    oOut << HostText(role == "input" ? "Tags.Input" : "Tags.Output", {report.provider}) << "\n";
    for (const auto& [name, values] : report.tags) {
      bool valuated = false;
      // A tag is starred when its name is among the valuated ones; the legend at the end explains
      // the mark.
      for (const std::string& v : report.valuated) valuated = valuated || v == name;
      oOut << (valuated ? "  * " : "    ") << name << " =";
      for (const std::string& v : values) oOut << " \"" << v << "\"";
      oOut << "\n";
    }
  }
  oOut << HostText("Tags.Legend") << "\n";
}

// Gives the summary counts that concern candidates and leaves out those of documents.
nlohmann::ordered_json AdmissionToJson(const RunResult& iResult) {
  nlohmann::ordered_json out;
  out["exitCode"] = iResult.exitCode;
  out["summary"] = {{"candidates", iResult.summary.candidates}, {"refused", iResult.summary.refused}};
  out["candidates"] = CandidatesJson(iResult);
  out["report"] = iResult.inputReport;
  return out;
}

// ordered_json keeps keys in the order of insertion, so the order of these assignments is the
// layout of the report. WriteMergedReport undertakes to write the same form, so a key added, moved
// or renamed here concerns the merge as well.
nlohmann::ordered_json RunToJson(const RunResult& iResult, const RunIdentity& iIdentity) {
  nlohmann::ordered_json out;
  out["exitCode"] = iResult.exitCode;
  out["dryRun"] = iResult.dryRun;
  out["interrupted"] = iResult.interrupted;
  out["jobs"] = {{"asked", iResult.jobs.asked}, {"used", iResult.jobs.used}};
  if (!iResult.jobs.why.empty()) out["jobs"]["why"] = iResult.jobs.why;
  out["identity"] = {{"batch", iIdentity.batch}, {"sources", iIdentity.sources}};
  // A run of the whole batch has no "shard" key. The positions place each of the shard's documents
  // within the batch, which the merge needs to restore batch order.
  if (iResult.shard.count > 0)
    out["shard"] = {{"index", iResult.shard.index},
                    {"count", iResult.shard.count},
                    {"of", iResult.shardOf},
                    {"positions", iResult.positions}};
  const RunSummary& s = iResult.summary;
  out["summary"] = {{"candidates", s.candidates}, {"refused", s.refused},   {"written", s.written},
                    {"notWritten", s.notWritten}, {"failed", s.failed},     {"conflicts", s.conflicts},
                    {"unchanged", s.unchanged},   {"fellBack", s.fellBack}, {"unknown", s.unknown}};
  // Documents whose outcome no one reported: the report does not tell the whole run.
  if (s.unknown > 0) out["incomplete"] = {{"unknown", s.unknown}, {"why", iResult.fatal}};
  out["candidates"] = CandidatesJson(iResult);
  nlohmann::ordered_json documents = nlohmann::ordered_json::array();
  for (const DocumentResult& d : iResult.documents) {
    nlohmann::ordered_json doc;
    doc["id"] = d.id;
    doc["display"] = d.display;
    doc["modified"] = d.modified;
    doc["status"] = StatusOf(d);
    if (d.lost)
      doc["planned"] = {{"folder", d.plannedFolder},
                        {"target", d.plannedName.empty() ? nlohmann::ordered_json(nullptr)
                                                         : nlohmann::ordered_json(PlannedTarget(d))}};
    nlohmann::ordered_json backUps = nlohmann::ordered_json::array();
    const SaveRecord& save = d.save;
    for (const std::string& backUp : save.backUps) backUps.push_back(ForDisplay(backUp));
    doc["backups"] = backUps;
    // Null unless the save was placed and has a target. Within the object, a mapping line of 0
    // means no line and becomes null.
    doc["mapping"] = save.placed && save.target
                         ? nlohmann::ordered_json{{"line", save.mappingLine == 0
                                                               ? nlohmann::ordered_json(nullptr)
                                                               : nlohmann::ordered_json(save.mappingLine)},
                                                  {"fallback", save.fallback}}
                         : nlohmann::ordered_json(nullptr);
    doc["conflict"] = d.conflict;
    doc["undo"] = UndoFacts(save);
    doc["open"] = {{"hresult", HresultText(d.openResult)}, {"code", d.openCode}, {"report", d.openReport}};
    // A null "save" says that no save was attempted, which a reader can tell from an attempt that
    // failed with its own HRESULT.
    if (d.saveAttempted) {
      nlohmann::ordered_json messages = nlohmann::ordered_json::array();
      for (const MessageRecord& m : d.messages)
        messages.push_back({{"number", m.number}, {"parameter", m.parameter}, {"text", m.text}});
      // The target is given as recorded, in display form and as RealTargetOf resolves it; all
      // three are null together, and RealTargetOf is called only when there is a target.
      doc["save"] = {
          {"hresult", HresultText(d.saveResult)},
          {"code", d.saveCode},
          {"report", d.saveReport},
          {"messages", messages},
          {"target", save.target ? nlohmann::ordered_json(*save.target) : nlohmann::ordered_json(nullptr)},
          {"targetNative",
           save.target ? nlohmann::ordered_json(ForDisplay(*save.target)) : nlohmann::ordered_json(nullptr)},
          {"targetReal",
           save.target ? nlohmann::ordered_json(RealTargetOf(save)) : nlohmann::ordered_json(nullptr)}};
      if (!save.reason.empty()) doc["save"]["copyFailure"] = save.reason;
    } else {
      doc["save"] = nullptr;
    }
    documents.push_back(doc);
  }
  out["documents"] = documents;
  nlohmann::ordered_json notifications = nlohmann::ordered_json::array();
  for (const NotificationRecord& n : iResult.notifications)
    notifications.push_back({{"name", n.name}, {"code", n.code}, {"texts", n.texts}});
  out["notifications"] = notifications;
  // Null rather than 0 when there is no return code, since 0 could be a code that was returned.
  out["returnCode"] = iResult.hasReturnCode ? nlohmann::ordered_json{{"code", iResult.returnCode},
                                                                     {"message", iResult.returnMessage}}
                                            : nlohmann::ordered_json(nullptr);
  if (!iResult.fatal.empty()) out["fatal"] = iResult.fatal;
  return out;
}

std::string JsonText(const nlohmann::ordered_json& iJson) {
  // The default error handler throws on a string that is not valid UTF-8, and one such file name
  // would cost the whole report; replace writes U+FFFD instead. The false leaves other non-ASCII
  // characters unescaped.
  return iJson.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json TagsToJson(const std::vector<std::pair<std::string, TagReport>>& iSides) {
  // Made an object from the start, so that no sides give {} and not null.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [role, report] : iSides) {
    nlohmann::ordered_json tags = nlohmann::ordered_json::object();
    for (const auto& [name, values] : report.tags) tags[name] = values;
    out[role] = {{"provider", report.provider}, {"tags", tags}, {"valuated", report.valuated}};
  }
  return out;
}

}  // namespace plmbatch
