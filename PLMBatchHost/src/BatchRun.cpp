#include "BatchRun.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "BatchOrder.h"
#include "Candidates.h"
#include "HostPaths.h"
#include "HostText.h"
#include "MappingLines.h"
#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchInputMessage.h"
#include "PLMBatchSavePlan.h"
#include "Providers.h"
#include "ReceivingFolders.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELErrorManager.h"
#include "VELIDocId.h"
#include "VELListValVELBaseUnknown_var.h"
#include "VELOS.h"
#include "VELPath.h"
#include "VELTrace.h"
#include "Workers.h"

namespace plmbatch {
namespace {

std::string Utf8(const VELUnicodeString& iText) {
  return iText.ToUtf8();
}
VELUnicodeString Unicode(const std::string& iText) {
  return VELUnicodeString(std::string_view(iText));
}

// What the trailing part of a report text added since it held iBefore characters.
std::string AddedSince(const VELUnicodeString& iReport, int iBefore) {
  return Utf8(iReport.SubString(iBefore, iReport.GetLengthInChar() - iBefore));
}

// A path of a tag value written natively (absolute or relative to the batch file) becomes its Windows
// form; a value already in Windows form is handed on as written.
std::string ProviderFormOf(const std::string& iValue, const BatchFile& iBatch) {
  if (iValue.empty() || IsWindowsForm(iValue)) return iValue;
  std::string windows, error;
  return ToProviderPath(iValue, iBatch.folder, windows, error) ? windows : iValue;
}

// A mapping line with its IN and OUT directories in the provider's form (the batch was checked: a line
// that cannot be made so is handed on as written).
std::string MappingLineFor(const std::string& iLine, const BatchFile& iBatch) {
  MappingLine line;
  std::string error;
  return ToProviderMappingLine(iLine, iBatch.folder, line, error) ? line.line : iLine;
}

// The folders the output side writes into: each mapping line's OUT, the default target folder and the
// "\ PLMBATCH \" and "\ DEFAULT \" mapping directories, in the provider's form.
std::vector<std::string> ReceivingDirectories(const BatchFile& iBatch, const VELBatchContext& iContext) {
  std::vector<std::string> folders;
  for (const TagSetting& tag : iBatch.output.tags) {
    for (const std::string& written : tag.values) {
      if (tag.name == "Default_TargetDir") folders.push_back(ProviderFormOf(written, iBatch));
      if (tag.name != "Directory_mapping") continue;
      MappingLine line;
      std::string error;
      if (ToProviderMappingLine(written, iBatch.folder, line, error)) folders.push_back(line.out);
    }
  }
  for (const char* key : {"\\ PLMBATCH \\", "\\ DEFAULT \\"})
    folders.push_back(Utf8(iContext.GetMappingDirectory(key)));
  return folders;
}

// A batch killed during a copy leaves its temporary file beside the target; the next run over the same
// folders removes those (only the reserved-prefix files of processes that are gone) before it writes.
// Only in the folders iOurs answers true for: a shard's own (another machine's temporary files are another
// shard's, and its processes are not seen from here).
void RemoveStaleTemporaries(const BatchFile& iBatch, const VELBatchContext& iContext,
                            const std::function<bool(const std::string&)>& iOurs) {
  for (const std::string& folder : ReceivingDirectories(iBatch, iContext)) {
    if (folder.empty() || !iOurs(folder)) continue;
    const int removed = velos::RemoveStaleTemporaries(folder);
    if (removed > 0 && BatchTrace.IsActive())
      BatchTraceLog("plmbatch: removed %d temporary files left in %s", removed, folder.c_str());
  }
}

void ApplyTags(ProviderHandle& iProvider, const std::vector<TagSetting>& iTags, const BatchFile& iBatch) {
  for (const TagSetting& tag : iTags) {
    VELListValVELUnicodeString values;
    for (const std::string& written : tag.values) {
      const std::string value = tag.name == "Directory_mapping"   ? MappingLineFor(written, iBatch)
                                : tag.name == "Default_TargetDir" ? ProviderFormOf(written, iBatch)
                                                                  : written;
      VELUnicodeString v = Unicode(value);
      // The provider decodes mapping lines from XML: hand them encoded, so it holds what the file says.
      if (tag.name == "Directory_mapping") PLMBatchInfraServices::EncodeValueforXML(v);
      values.Append(v);
    }
    iProvider->SetParameterValue(Unicode(tag.name), values, nullptr);
  }
}

std::vector<MessageRecord> TakeMessages() {
  std::vector<MessageRecord> records;
  for (const VELRenderedMessage& m : VELCatalogs::TakeRendered())
    records.push_back({m.number, Utf8(m.parameter), Utf8(m.text)});
  return records;
}

// The host's form of the record that the output provider filled for one save.
SaveRecord HostFormOf(const PLMBatchSaveRecord& iRecord, RealForms& ioReal) {
  SaveRecord save;
  save.status = iRecord.status;
  save.code = iRecord.code;
  if (iRecord.target.IsEmpty() == 0) save.target = Utf8(iRecord.target);
  for (const VELUnicodeString& backUp : iRecord.backUps) save.backUps.push_back(Utf8(backUp));
  save.backUpFacts = iRecord.backUpFacts;
  save.keptReplaced = iRecord.keptReplaced;
  save.written = iRecord.written;
  for (const VELUnicodeString& folder : iRecord.foldersMade) save.foldersMade.push_back(Utf8(folder));
  save.placed = iRecord.placed;
  save.mappingLine = iRecord.mappingLine;
  save.fallback = iRecord.fallback;
  save.reason = Utf8(iRecord.reason);
  if (save.target) {
    // Kept only where links or drive letters make it differ from what the target's name says.
    const std::string real = ioReal.OfTarget(*save.target);
    if (real != ForDisplay(*save.target)) save.targetReal = real;
  }
  return save;
}

// The first value of one of a provider's tags is "Yes".
bool TagIsYes(ProviderHandle& iProvider, const char* iTag) {
  const VELListValVELUnicodeString values = iProvider->GetParameterValue(iTag, nullptr);
  return values.Size() > 0 && values[1] == "Yes";
}

// The host opens a document itself when the input provider refuses to (the batch writes with "File"):
// the same open, session record and lock as the provider's own.
void OpenByHost(VELBatchContext& ioContext, VELBaseUnknown* iId, VELBaseUnknown_var& oDocument, int& oCode,
                std::string& oReport) {
  auto* id = static_cast<VELIDocId*>(iId);
  VELUnicodeString name;
  id->GetIdentifierText(name);
  VELDocument* document = nullptr;
  HRESULT hr = VELDocumentServices::Open(id, document, 0);
  if (FAILED(hr) || !document) {
    if (document) VELDocumentServices::Remove(document, 0);
    oCode = PLMBatchInputMessage::kOpenFailed;
    oReport = Utf8(read_errmsg(PLMBatchInputMessage::kOpenFailed, 1, &name));
    return;
  }
  ioContext.AddSessionObjectAndName(document, name);
  oDocument = document;
  VELLockDocument(document);
}

class BatchRunner {
 public:
  BatchRunner(const BatchFile& iBatch, const HostOptions& iOptions, const RunEvents& iEvents,
              RunResult& oResult)
      : _batch(iBatch), _options(iOptions), _events(iEvents), _result(oResult) {}

  bool SetUp() {
    std::string error;
    if (!SetUpContext(_batch, _options, _context, error) ||
        !CreateProvider(_batch.input.provider, _input, error) ||
        (_batch.output.present && !CreateProvider(_batch.output.provider, _output, error))) {
      _result.fatal = error;
      return false;
    }
    return true;
  }

  void BindInput() {
    _input->SetBatchContext(&_context);
    ApplyTags(_input, _batch.input.tags, _batch);
  }

  // Binds the input provider, sets its tags and lists the batch's candidates, in batch order.
  bool List() {
    BindInput();
    std::string error;
    if (!CollectCandidates(_batch, _candidates, error)) {
      _result.fatal = error;
      return false;
    }
    return true;
  }

  // In a worker started again: its share of the candidates the parent listed, and the output bound as the
  // parent bound it before it started the workers. False when the output cannot be prepared.
  bool TakeShare(std::vector<Candidate> iCandidates) {
    BindInput();
    _candidates = std::move(iCandidates);
    return PrepareOutput();
  }

  // Admits the candidates (those at the positions iShare gives, when given), in batch order.
  void Admit(const std::vector<std::size_t>* iShare = nullptr) {
    VELUnicodeString report;
    const std::size_t count = iShare ? iShare->size() : _candidates.size();
    _result.candidates.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      const Candidate& candidate = _candidates[iShare ? (*iShare)[k] : k];
      if (StopRequested()) break;
      if (!candidate.refusal.empty()) {
        Record(HostRefusal(candidate));
        continue;
      }
      CandidateResult outcome;
      outcome.path = candidate.written;
      VELUnicodeString path = Unicode(candidate.path);
      int verdict = 0;
      const int before = report.GetLengthInChar();
      VELCatalogs::TakeRendered();
      _input->ValidateDoc(path, _accepted, verdict, &report);
      outcome.converted = Utf8(path);
      outcome.display = Utf8(PLMBatchFileServices::XXXConvertName(path, &_context, 2));
      outcome.verdict = verdict;
      outcome.message = AddedSince(report, before);
      for (const VELRenderedMessage& m : VELCatalogs::TakeRendered())
        if (m.number == verdict && outcome.reason.empty()) outcome.reason = Utf8(m.text);
      if (verdict == 0) {
        _accepted.Append(path);
        _acceptedModified.push_back(candidate.modified);
        // What the run's identity says of the source, for its report: its file before any save (admission's
        // own look answers it).
        velos::EntryInfo info;
        if (_options.reported &&
            velos::GetEntryInfo(outcome.converted, info, velos::AccessChecks::None).ok() &&
            info.kind == velos::EntryKind::Regular)
          outcome.source = {true, info.size, info.modifiedNs};
      }
      Record(outcome);
    }
    _result.inputReport = Utf8(report);
    _context.SetListOfDoc(_accepted);
    std::vector<Candidate>().swap(_candidates);  // admitted: the results hold what the run needs of them
  }

  void SelectAndOpen() {
    if (_result.interrupted) return;
    _input->SelectObjectsFromXML(_accepted, nullptr);

    VELListValVELBaseUnknown_var ids;
    for (const VELSelectedObject& selected : _context.GetSelection()) ids.Append(selected.object);
    if (ids.Size() == 0) return;

    VELListValVELBaseUnknown_var opened;
    VELRawCollint codes;
    VELListValVELUnicodeString reports;
    _input->OpenDocuments(ids, opened, codes, reports);
    const bool providerOpened = opened.Size() == ids.Size();

    _result.documents.reserve(static_cast<std::size_t>(ids.Size()));
    _documents.reserve(static_cast<std::size_t>(ids.Size()));
    for (int i = 1; i <= ids.Size(); ++i) {
      DocumentResult doc;
      VELUnicodeString text;
      _context.GetXMLForObject(ids[i], text);
      doc.id = Utf8(text);
      const Modified modified = ModifiedFlagOf(text);
      doc.modified = modified != Modified::No;
      doc.skipUnchanged = modified == Modified::Auto;
      VELBaseUnknown_var document;
      if (providerOpened) {
        document = opened[i];
        doc.openCode = codes[i];
        doc.openReport = Utf8(reports[i]);
      } else {
        OpenByHost(_context, ids[i], document, doc.openCode, doc.openReport);
      }
      doc.opened = static_cast<bool>(document);
      doc.openResult = doc.opened ? S_OK : E_FAIL;
      _result.documents.PushWithDrivesDisplay(doc);
      _documents.push_back(document);
    }
  }

  void Save() {
    _result.selected = _result.documents.size();
    if (!_output || _result.interrupted) {
      for (std::size_t i = 0; i < _result.documents.size() && !_result.interrupted; ++i)
        if (_events.done) _events.done(_result.documents[i]);
      return;
    }
    if (!PrepareOutput()) {
      _result.fatal = _outputError;
      // A shard whose output cannot be prepared never took its share: it tells none of the batch's documents.
      if (_options.shard.count > 0) _result.documents.Truncate(0);
      return;
    }
    WorkPlan shards;
    if (_options.shard.count > 0 && !TakeShard(shards)) return;
    RemoveStaleTemporaries(_batch, _context, [&](const std::string& iFolder) {
      return _options.shard.count == 0 || WorkerOfFolder(shards, RealFolder(iFolder)) == _options.shard.index;
    });

    const WorkPlan plan = PlanSave();
    _result.jobs = plan.jobs;
    const int total = static_cast<int>(_result.documents.size());
    if (plan.jobs.used > 1) SaveInWorkers(plan);
    for (int i = 0; i < total && plan.jobs.used == 1; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (StopRequested()) {
        _result.documents.Truncate(at);
        if (at < _result.positions.size()) _result.positions.resize(at);  // a shard's: of the documents kept
        break;
      }
      if (_events.progress) _events.progress(i, total, _result.documents.Display(at));
      if (_result.documents.Opened(at)) _result.documents.Update(at, MarkConflict(SaveOne(at)));
      if (_events.done) _events.done(_result.documents[at]);
    }
    if (_events.progress && !_result.interrupted) _events.progress(total, total, "");
    if (_options.durable || _batch.durable) SyncWrittenNames();
  }

  // Binds the output provider and sets its tags, once; false when the folders the run must make before it
  // writes cannot be made (_outputError says why).
  bool PrepareOutput() {
    if (_outputPrepared) return _outputError.empty();
    _outputPrepared = true;
    BindOutput();
    return MakeTreeFolders();
  }

  // The output side given the batch's context and tags (nothing written yet).
  void BindOutput() {
    if (_outputBound) return;
    _outputBound = true;
    _output->SetBatchContext(&_context);
    if (_batch.output.save == SaveMode::Host) {
      VELListValVELUnicodeString yes;
      yes.Append("Yes");
      _output->SetParameterValue("File_ActivateSaveOptions", yes, nullptr);
    }
    ApplyTags(_output, _batch.output.tags, _batch);
    _hostBackUps = TagIsYes(_output, "SaveBackUpData");
    _output->SetProviderUI();
  }

  // A report to be written whole over a file the run reads or writes stops the run before anything is
  // written: a listed source, or the target the placement gives a candidate where no renaming rule makes the
  // name. Only candidates that bear the report's name are looked at. (The report is checked again, against
  // every file the run read or wrote, back-ups too, before it is written.)
  bool ReportIsNoneOfTheRunsFiles() {
    const std::string& report = _options.reportReal;
    if (report.empty()) return true;
    const std::string name = velos::ComparedName(report.substr(report.find_last_of("/\\") + 1));
    std::vector<std::string> named;
    for (const Candidate& candidate : _candidates) {
      const std::size_t slash = candidate.path.find_last_of('\\');
      if (!candidate.path.empty() && slash != std::string::npos &&
          velos::ComparedName(candidate.path.substr(slash + 1)) == name)
        named.push_back(candidate.path);
    }
    if (named.empty()) return true;
    RealForms real;
    for (const std::string& path : named)
      if (real.OfTarget(path) == report) return RefuseReport(ForDisplay(path));
    if (!_output) return true;
    BindOutput();
    if (RenamesDocuments()) return true;
    const WorkFacts facts = FactsOf(named, VELListValVELUnicodeString());
    for (const DocumentFolders& document : facts.documents)
      if (!document.writes.empty() && RealTargetIn(document.writes.back(), document.name) == report)
        return RefuseReport(report);
    return true;
  }

  // Whether the output side's renaming rules may give a document another name than its own.
  bool RenamesDocuments() {
    const VELListValVELUnicodeString scope = _output->GetParameterValue("Rename_scope", nullptr);
    return scope.Size() > 0 && (scope[1] == "Yes" || scope[1] == "ifExist");
  }

  bool RefuseReport(const std::string& iOwnFile) {
    _result.reportOwnFile = iOwnFile;
    _result.fatal = HostText("Error.ReportIsOwn", {_options.report, iOwnFile});
    return false;
  }

  // Whether every phase is shared among workers, the plan made from the listing (iPlan). Not when the run
  // keeps to one process, when it is a shard, when a save looks at the whole batch's list of documents
  // (names made unique in a flat target) or the host saves, nor when the plan gives one worker.
  bool PlanFromListing(WorkPlan& oPlan) {
    if (!_output || _options.jobs <= 1 || !WorkersHere() || _options.trace || _options.dryRun ||
        _options.shard.count > 0 || _batch.output.save == SaveMode::Host)
      return false;
    if (!PrepareOutput() || !TagIsYes(_output, "KeepFileTree")) return false;
    std::vector<std::string> ids;
    _listedAt.clear();
    for (std::size_t i = 0; i < _candidates.size(); ++i) {
      if (_candidates[i].path.empty()) continue;
      ids.push_back(_candidates[i].path);
      _listedAt.push_back(i);
    }
    const WorkFacts facts = FactsOf(ids, VELListValVELUnicodeString());
    oPlan = PlanWork(facts, _options.jobs);
    _planned = PlannedTargets(facts);
    return oPlan.jobs.used > 1;
  }

  // Whether workers can run whole shares here: copies of this process, or the program started again.
  bool WorkersHere() const {
    return velos::WorkerGroup::Available() ||
           (velos::WorkerGroup::ProgramsAvailable() && !_options.workerArguments.empty());
  }

  // Every phase shared among the workers of iPlan: each admits, selects, opens and saves its share in batch
  // order; the parent tells the refusals, the documents and their conflicts in batch order as they come, so
  // that the run's lines, report and exit code are those of one process.
  void RunInWorkers(const WorkPlan& iPlan) {
    _result.jobs = iPlan.jobs;
    // Copies of this process each clear the temporary files left in the folders they write into (the first
    // also those of folders no worker writes into); a program started again is given none: cleared here.
    const bool copies = velos::WorkerGroup::Available();
    if (!copies) RemoveStaleTemporaries(_batch, _context, [](const std::string&) { return true; });
    const std::size_t total = _candidates.size();
    std::vector<std::vector<std::size_t>> shares(iPlan.documentsOf.size());
    std::vector<int> workerOf(total, -1);
    for (std::size_t w = 0; w < shares.size(); ++w) {
      for (const std::size_t at : iPlan.documentsOf[w]) {
        shares[w].push_back(_listedAt[at]);
        workerOf[_listedAt[at]] = static_cast<int>(w);
      }
    }
    std::vector<std::size_t> factOf(total, SIZE_MAX);
    for (std::size_t f = 0; f < _listedAt.size(); ++f) factOf[_listedAt[f]] = f;

    BatchOrder::Calls told;
    _result.candidates.reserve(total);
    VELUnicodeString refusals;
    told.amend = [&](std::size_t iAt, CandidateResult& ioCandidate) {
      ReportRefusal(iAt, ioCandidate, refusals);
    };
    told.candidate = [this](const CandidateResult& iCandidate) { Record(iCandidate); };
    told.candidatesTold = [&](std::size_t iDocuments) {
      VELCatalogs::TakeRendered();
      _result.inputReport = Utf8(refusals);
      _result.documents.reserve(iDocuments);
    };
    told.document = [this](DocumentResult iDocument) { Show(std::move(iDocument)); };
    if (_events.progress)
      told.progress = [this](std::size_t iTold, std::size_t iDocuments) {
        _events.progress(static_cast<int>(iTold), static_cast<int>(iDocuments), "");
      };
    BatchOrder order(total, told);
    for (std::size_t i = 0; i < total; ++i)
      if (!_candidates[i].refusal.empty()) order.Admitted(i, HostRefusal(_candidates[i]));
    std::vector<WorkerNews> ends(shares.size());
    std::size_t opened = 0;
    const auto body = [&](std::size_t iWorker, const velos::WorkerGroup::Send& iSend) {
      RemoveStaleTemporaries(_batch, _context, [&](const std::string& iFolder) {
        const int worker = WorkerOfFolder(iPlan, RealFolder(iFolder));
        return worker == static_cast<int>(iWorker) || (worker < 0 && iWorker == 0);
      });
      return WorkShare(shares[iWorker], iSend);
    };
    const auto message = [&](std::size_t iWorker, const std::string& iBytes) {
      WorkerNews news;
      if (!DecodeNews(iBytes, news)) return false;
      switch (news.kind) {
        case WorkerNews::Kind::Candidate:
          return order.Admitted(news.index, std::move(news.candidate));
        case WorkerNews::Kind::Document:
          return order.Arrived(news.index, std::move(news.document));
        case WorkerNews::Kind::Opened:
          opened += news.index;
          break;
        case WorkerNews::Kind::End:
          ends[iWorker] = std::move(news);
          break;
      }
      return true;
    };
    std::vector<int> codes;
    std::string error;
    // A share runs in a process of its own alone: the parent holds the gathered run.
    WorkerProgram program;
    program.arguments = _options.workerArguments;
    program.arguments.push_back("--worker");
    program.inputOf = [&](std::size_t iWorker) { return EncodeShare(_candidates, shares[iWorker]); };
    RunWorkers(
        shares.size(), body, message, [this] { return StopRequested(); }, false, codes, error,
        copies ? nullptr : &program);

    // What the workers left untold: after a stop, left out; else, for a worker that ended unasked, its
    // candidates counted accepted and its documents unknown, with where they were to go.
    std::vector<std::size_t> lostOf(shares.size(), 0);
    const auto untold = [&](std::size_t iAt) {
      CandidateResult candidate;
      candidate.path = _candidates[iAt].written;
      candidate.converted = _candidates[iAt].path;
      candidate.display = ForDisplay(_candidates[iAt].path);
      return candidate;
    };
    // Every candidate was told before a lost document: the iAt'th told is its candidate, as admitted.
    const auto lost = [&](std::size_t iAt) {
      if (workerOf[iAt] >= 0) ++lostOf[static_cast<std::size_t>(workerOf[iAt])];
      DocumentResult document;
      document.id = _result.candidates[iAt].converted;
      return Lost(std::move(document), factOf[iAt]);
    };
    order.Finish(_result.interrupted, untold, lost);
    _result.selected = _result.interrupted ? opened : _result.documents.size();
    for (std::size_t w = 0; w < codes.size() && !_result.interrupted; ++w)
      if (codes[w] != 0 || lostOf[w] > 0)
        error += (error.empty() ? "" : "; ") + WhyWorkerLost(w, codes[w], lostOf[w]);
    if (!error.empty() && _result.fatal.empty()) _result.fatal = error;

    // The workers' notifications in the order of their shares' first candidates.
    std::vector<std::size_t> byFirst(shares.size());
    for (std::size_t w = 0; w < byFirst.size(); ++w) byFirst[w] = w;
    std::sort(byFirst.begin(), byFirst.end(), [&](std::size_t a, std::size_t b) {
      return (shares[a].empty() ? SIZE_MAX : shares[a][0]) < (shares[b].empty() ? SIZE_MAX : shares[b][0]);
    });
    for (const std::size_t w : byFirst) {
      for (NotificationRecord& n : ends[w].notifications) _workerNotifications.push_back(std::move(n));
      if (ends[w].hasReturnCode && !_workerReturnCode) _workerReturnCode = ends[w];
    }
    if (_events.progress && !_result.interrupted)
      _events.progress(static_cast<int>(order.Documents()), static_cast<int>(order.Documents()), "");
    if (_options.durable || _batch.durable) SyncWrittenNames();
  }

  void Finish() {
    for (NotificationRecord& record : ContextNotifications()) {
      if (record.name == "NoObjectsRetrieved" && _result.fatal.empty())
        _result.fatal = HostText("Error.NothingRetrieved");
      _result.notifications.push_back(std::move(record));
    }
    _result.hasReturnCode = _context.HasReturnCode() != 0;
    _result.returnCode = _context.GetReturnCode();
    _result.returnMessage = Utf8(_context.GetReturnMessage());
    // Those of the workers' selections: nothing retrieved is fatal when no worker retrieved anything.
    bool retrieved = false;
    for (std::size_t i = 0; i < _result.documents.size() && !retrieved; ++i)
      retrieved = _result.documents.Opened(i);
    for (NotificationRecord& record : _workerNotifications) {
      if (record.name == "NoObjectsRetrieved" && !retrieved && _result.fatal.empty())
        _result.fatal = HostText("Error.NothingRetrieved");
      _result.notifications.push_back(std::move(record));
    }
    if (_workerReturnCode && !_result.hasReturnCode) {
      _result.hasReturnCode = true;
      _result.returnCode = _workerReturnCode->returnCode;
      _result.returnMessage = _workerReturnCode->returnMessage;
    }
    VELDocumentServices::CloseAll();
  }

  // In a worker: admits, selects, opens and saves the candidates at iShare's positions, in batch order,
  // sending each outcome; the answer is the worker's exit code.
  int WorkShare(const std::vector<std::size_t>& iShare, const velos::WorkerGroup::Send& iSend) {
    _inWorker = true;
    std::unordered_map<std::string, std::size_t> candidateOf;
    WorkerNews news;
    {
      // Admission, selection and opening only look: each path is looked at once for the three of them.
      velos::FolderHandles handles(velos::FolderHandles::Lookups::OncePerPath);
      Admit(&iShare);
      news.kind = WorkerNews::Kind::Candidate;
      for (std::size_t k = 0; k < _result.candidates.size(); ++k) {
        news.index = iShare[k];
        news.candidate = _result.candidates[k];
        if (news.candidate.verdict == 0) candidateOf.emplace(news.candidate.converted, iShare[k]);
        if (!iSend(EncodeNews(news))) return 1;
      }
      SelectAndOpen();
    }
    news = WorkerNews{};
    news.kind = WorkerNews::Kind::Opened;
    news.index = _result.documents.size();
    if (!iSend(EncodeNews(news))) return 1;
    velos::FolderHandles handles;
    news = WorkerNews{};
    news.kind = WorkerNews::Kind::Document;
    for (std::size_t i = 0; i < _result.documents.size() && !StopRequested(); ++i) {
      news.document = _result.documents.Opened(i) ? SaveOne(i) : _result.documents.WithoutDisplay(i);
      const auto candidate = candidateOf.find(news.document.id);
      if (candidate == candidateOf.end()) continue;  // told of as unknown
      news.index = candidate->second;
      if (!iSend(EncodeNews(news))) return 1;
    }
    news = WorkerNews{};
    news.kind = WorkerNews::Kind::End;
    news.notifications = ContextNotifications();
    news.hasReturnCode = _context.HasReturnCode() != 0;
    news.returnCode = _context.GetReturnCode();
    news.returnMessage = Utf8(_context.GetReturnMessage());
    if (!iSend(EncodeNews(news))) return 1;
    return _result.interrupted ? kWorkerStoppedOnRequest : 0;
  }

 private:
  // The notifications the batch's providers left in its context, in their order.
  std::vector<NotificationRecord> ContextNotifications() {
    std::vector<NotificationRecord> records;
    if (VELErrorManager* manager = _context.GetErrorManager()) {
      for (const VELNotification& n : manager->All()) {
        NotificationRecord& record = records.emplace_back(NotificationRecord{Utf8(n.name), n.code, {}});
        for (int i = 1; i <= n.texts.Size(); ++i) record.texts.push_back(Utf8(n.texts[i]));
      }
    }
    return records;
  }

  // A candidate the host refuses before the provider sees it.
  static CandidateResult HostRefusal(const Candidate& iCandidate) {
    CandidateResult outcome;
    outcome.path = iCandidate.written;
    outcome.verdict = PLMBatchInputMessage::kNotFound;
    outcome.message = iCandidate.refusal;
    outcome.reason = iCandidate.refusal;
    outcome.display = iCandidate.written;
    return outcome;
  }

  // The provider appends each refusal to the batch's one report text (ioReport), within its cap, in batch
  // order: the refusals the workers made are handed to it again in that order (a candidate already listed
  // with the list that holds it), so that the text and each refusal's part of it are one process's.
  void ReportRefusal(std::size_t iAt, CandidateResult& ioCandidate, VELUnicodeString& ioReport) {
    if (ioCandidate.verdict == 0 || _candidates[iAt].path.empty()) return;
    VELUnicodeString path = Unicode(_candidates[iAt].path);
    VELListValVELUnicodeString listed;
    if (ioCandidate.verdict == PLMBatchInputMessage::kAlreadyListed)
      listed.Append(Unicode(ioCandidate.converted));
    int verdict = 0;
    const int before = ioReport.GetLengthInChar();
    _input->ValidateDoc(path, listed, verdict, &ioReport);
    ioCandidate.message = AddedSince(ioReport, before);
  }

  // A document whose outcome came, told in batch order: its conflict, then its line.
  void Show(DocumentResult iDocument) {
    DocumentResult shown =
        iDocument.opened && !iDocument.lost ? MarkConflict(std::move(iDocument)) : std::move(iDocument);
    _result.documents.PushWithDrivesDisplay(shown);
    if (!_events.done) return;
    // As the results hold it: its display the one the drives give.
    shown.display = _result.documents.Display(_result.documents.size() - 1);
    _events.done(shown);
  }

  // The output side's rules for a non-modified document, as its tags say them.
  PLMBatchNonModifiedRules NonModifiedRules() {
    return {TagIsYes(_output, "File_Save_nonmodified_Doc"), TagIsYes(_output, "KeepAtSameLocation"),
            TagIsYes(_output, "File_Rename_nonmodified_Doc")};
  }

  // The folder host saves go to: the provider's default target folder, else "\ DEFAULT \".
  VELUnicodeString DefaultTargetDir() {
    const VELListValVELUnicodeString given = _output->GetParameterValue("Default_TargetDir", nullptr);
    return given.Size() > 0 && given[1].IsEmpty() == 0 ? given[1]
                                                       : _context.GetMappingDirectory("\\ DEFAULT \\");
  }

  // Document iAt saved (in a worker, when there are several), as its result.
  DocumentResult SaveOne(std::size_t iAt) {
    DocumentResult doc = _result.documents.WithoutDisplay(iAt);
    if (!doc.opened) return doc;
    VELCatalogs::TakeRendered();
    PLMBatchSaveRecord asked;
    asked.modified = doc.modified;
    asked.skipUnchanged = doc.skipUnchanged;
    asked.byContent = _options.checksum;
    // Only the save options need to be told the document's file: the provider's own save has it.
    if (_batch.output.save == SaveMode::Host) asked.source = Unicode(doc.id);
    _context.BeginSave(asked);
    if (_batch.output.save == SaveMode::Host) {
      SaveByHost(doc, _documents[iAt]);
    } else {
      SaveByProvider(doc, _documents[iAt]);
    }
    doc.save = HostFormOf(_context.TakeSave(), _realForms);
    return doc;
  }

  // A saved document's conflict with an earlier one of the batch, told in batch order.
  // Targets are the same file when their real forms are (whatever names lead to their folder).
  DocumentResult MarkConflict(DocumentResult iDoc) {
    if (iDoc.save.target) {
      const std::string key = RealTargetOf(iDoc.save);
      iDoc.conflict =
          IsWritten(iDoc.save.status) ? !_targetsWritten.insert(key).second : _targetsWritten.count(key) > 0;
    }
    return iDoc;
  }

  // A shard keeps its share of the documents alone, with their positions in the batch; a batch whose outcome
  // depends on the order across shards is refused before anything is written.
  bool TakeShard(WorkPlan& oPlan) {
    const Shard shard = _options.shard;
    const WorkFacts facts = FactsOfDocuments();
    oPlan = PlanWork(facts, shard.count);
    _result.shardOf = _result.documents.size();
    std::string why =
        oPlan.ordered && oPlan.jobs.used < shard.count ? oPlan.jobs.why : ListsWhatItWrites(facts);
    if (!why.empty()) {
      _result.fatal = HostText("Error.Shards", {std::to_string(shard.count), why});
      _result.documents = DocumentResults();
      return false;
    }
    if (static_cast<std::size_t>(shard.index) < oPlan.documentsOf.size())
      _result.positions = oPlan.documentsOf[static_cast<std::size_t>(shard.index)];
    DocumentResults kept;
    std::vector<VELBaseUnknown_var> documents;
    for (const std::size_t at : _result.positions) {
      kept.push_back(_result.documents[at]);
      documents.push_back(_documents[at]);
    }
    _result.documents = std::move(kept);
    _documents = std::move(documents);
    _result.selected = _result.documents.size();
    return true;
  }

  // The OUT folder of each <MappingTree> is made when it is missing, as cp and rsync make their destination
  // (a dry run plans it): else every level below it could not be made and every document would fall back.
  bool MakeTreeFolders() {
    for (const MappingTreeEntry& tree : _batch.output.trees) {
      std::string out, error;
      bool exists = true;
      if (!TreeOutFolder(tree, _batch.folder, out, exists) || exists) continue;
      if (!MakeFolderAndParents(out, error)) {
        _outputError = HostText("Error.TreeOut", {tree.out, error});
        return false;
      }
    }
    return true;
  }

  // Every shard lists the batch's folders before it saves: one that a shard writes into would give the
  // shards that come after it another batch. The reason, or "" when no listed folder is written into.
  std::string ListsWhatItWrites(const WorkFacts& iFacts) {
    std::set<std::string> written;
    for (const DocumentFolders& document : iFacts.documents)
      written.insert(document.writes.begin(), document.writes.end());
    for (const FolderEntry& listed : _batch.input.folders) {
      std::string windows, error;
      if (!ToProviderPath(listed.path, _batch.folder, windows, error)) continue;
      const std::string real = RealFolder(windows);
      for (const std::string& folder : written)
        if (listed.recursive ? LiesIn(folder, real) : folder == real)
          return HostText("Shards.ListedWritten", {listed.path});
    }
    return "";
  }

  // Where each document is to go, as the provider's placement decides it on a plan of the disk.
  WorkFacts FactsOfDocuments() {
    std::vector<std::string> ids;
    ids.reserve(_result.documents.size());
    for (std::size_t i = 0; i < _result.documents.size(); ++i)
      ids.push_back(_result.documents.WithoutDisplay(i).id);
    return FactsOf(ids, _accepted);
  }

  // Where the documents of identifiers iIds are to go, iListed being the batch's list of documents.
  WorkFacts FactsOf(const std::vector<std::string>& iIds, const VELListValVELUnicodeString& iListed) {
    ReceivingSetup setup;
    const VELListValVELUnicodeString encoded = _output->GetParameterValue("Directory_mapping", nullptr);
    for (int i = 1; i <= encoded.Size(); ++i) {
      VELUnicodeString line = encoded[i];
      PLMBatchInfraServices::DecodeValueFromXML(line);
      setup.lines.Append(line);
    }
    setup.keepFileTree = TagIsYes(_output, "KeepFileTree");
    setup.hostSaves = _batch.output.save == SaveMode::Host;
    setup.fallbackFolder = Utf8(_context.GetMappingDirectory("\\ PLMBATCH \\"));
    setup.defaultFolder = Utf8(DefaultTargetDir());
    return ReceivingFactsOf(iIds, iListed, setup);
  }

  WorkPlan PlanSave() {
    const std::size_t count = _result.documents.size();
    if (_options.jobs <= 1) return OneWorker(count, _options.jobs, "");
    if (!WorkersHere()) return OneWorker(count, _options.jobs, HostText("Jobs.Unavailable"));
    if (_options.trace) return OneWorker(count, _options.jobs, HostText("Jobs.Trace"));
    if (_options.dryRun) return OneWorker(count, _options.jobs, HostText("Jobs.DryRun"));
    const WorkFacts facts = FactsOfDocuments();
    WorkPlan plan = PlanWork(facts, _options.jobs);
    _planned = PlannedTargets(facts);
    // A program started again has none of the documents this process opened: the save alone stays here.
    if (plan.jobs.used > 1 && !velos::WorkerGroup::Available())
      return OneWorker(count, _options.jobs, HostText("Jobs.SaveAloneHere"));
    return plan;
  }

  // A document whose worker ended before it told what its save did, with where the plan (the iFact'th of
  // _planned) sent it.
  DocumentResult Lost(DocumentResult iDocument, std::size_t iFact) {
    DocumentResult doc = std::move(iDocument);
    doc.lost = true;
    if (iFact < _planned.size() && !_planned.Folder(iFact).empty()) {
      doc.plannedFolder = _planned.Folder(iFact);
      // Renaming rules may make another name (some after a look at the disk): the plan knows the folder only.
      if (!RenamesDocuments()) doc.plannedName = _planned.Name(iFact);
    }
    return doc;
  }

  // The save shared among workers. A result is kept until those before it in batch order are in; then each
  // is told (its conflict, its line) in batch order. After a stop request, the documents done are kept.
  void SaveInWorkers(const WorkPlan& iPlan) {
    const std::size_t total = _result.documents.size();
    std::map<std::size_t, DocumentResult> waiting;
    std::vector<bool> done(total, false);
    std::size_t shown = 0;
    const auto show = [&](std::size_t iAt, const DocumentResult& iDoc) {
      _result.documents.Update(iAt, iDoc.opened ? MarkConflict(iDoc) : iDoc);
      if (_events.done) _events.done(_result.documents[iAt]);
    };
    WorkerCalls calls;
    calls.save = [this](std::size_t iAt) { return SaveOne(iAt); };
    calls.stopRequested = [this] { return StopRequested(); };
    calls.saved = [&](std::size_t iAt, const DocumentResult& iDoc) {
      done[iAt] = true;
      waiting.emplace(iAt, iDoc);
      for (auto next = waiting.find(shown); next != waiting.end(); next = waiting.find(++shown)) {
        show(shown, next->second);
        waiting.erase(next);
      }
      if (_events.progress)
        _events.progress(static_cast<int>(shown + waiting.size()), static_cast<int>(total),
                         shown < total ? _result.documents.Display(shown) : "");
    };
    if (_events.progress && total > 0)
      _events.progress(0, static_cast<int>(total), _result.documents.Display(0));
    std::string error;
    if (!plmbatch::SaveInWorkers(iPlan, calls, error) && _result.fatal.empty()) _result.fatal = error;
    if (shown == total) return;
    if (!_result.interrupted) {
      // A worker ended unasked: every document stays in the report, those it did not tell of as unknown.
      for (; shown < total; ++shown) {
        const auto next = waiting.find(shown);
        show(shown,
             next != waiting.end() ? next->second : Lost(_result.documents.WithoutDisplay(shown), shown));
      }
      return;
    }
    for (const auto& [at, doc] : waiting) show(at, doc);
    DocumentResults kept;
    std::vector<std::size_t> positions;  // a shard's: of the documents kept
    for (std::size_t i = 0; i < total; ++i) {
      if (!done[i]) continue;
      kept.push_back(_result.documents[i]);
      if (i < _result.positions.size()) positions.push_back(_result.positions[i]);
    }
    _result.documents = std::move(kept);
    if (!_result.positions.empty()) _result.positions = std::move(positions);
  }

  // True once the caller asked the run to stop (and from then on).
  bool StopRequested() {
    if (!_result.interrupted && _events.stopRequested && _events.stopRequested()) _result.interrupted = true;
    return _result.interrupted;
  }

  void Record(const CandidateResult& iCandidate) {
    _result.candidates.push_back(iCandidate);
    if (_options.reported && !_inWorker) _result.sources.Add(iCandidate);
    if (iCandidate.verdict != 0 && _events.refused && !_inWorker) _events.refused(iCandidate);
  }

  // Whether a document counts as modified: its candidate's flag (the last accepted with its identifier),
  // else the batch's.
  Modified ModifiedFlagOf(const VELUnicodeString& iIdentifier) const {
    int last = 0;
    for (int at = _accepted.Locate(iIdentifier); at != 0; at = _accepted.Locate(iIdentifier, at + 1))
      last = at;
    return last == 0 ? _batch.modified : _acceptedModified[static_cast<std::size_t>(last - 1)];
  }

  // Durable copies reach the disk before they take their names; the names reach it here, in one sync of
  // each folder written to and of the folders above it, before the run reports them.
  void SyncWrittenNames() {
    std::set<std::string> folders;
    for (std::size_t i = 0; i < _result.documents.size(); ++i) {
      if (!IsWritten(_result.documents.Status(i))) continue;
      const DocumentResult doc = _result.documents.WithoutDisplay(i);
      if (!doc.save.target) continue;
      const std::size_t slash = doc.save.target->find_last_of('\\');
      if (slash != std::string::npos) folders.insert(doc.save.target->substr(0, slash));
    }
    const velos::Status status = velos::SyncDirectories({folders.begin(), folders.end()});
    if (!status.ok() && _result.fatal.empty()) {
      _result.fatal = HostText("Error.NotSynced", {status.message});
    }
  }

  // The provider saves the document; what it did is in the record it filled (SaveOne takes it).
  void SaveByProvider(DocumentResult& ioDoc, VELBaseUnknown* iDocument) {
    VELUnicodeString report;
    int code = 0;
    ioDoc.saveAttempted = true;
    ioDoc.saveResult = _output->SaveDocument(iDocument, ioDoc.modified ? 1 : 0, code, &report);
    ioDoc.saveCode = code;
    ioDoc.saveReport = Utf8(report);
    ioDoc.messages = TakeMessages();
    // A save the provider refused before it began (not the batch's output provider, a batch that reads).
    PLMBatchSaveRecord& record = _context.CurrentSave();
    if (record.status == PLMBatchSaveStatus::None)
      record.status = FAILED(ioDoc.saveResult) ? PLMBatchSaveStatus::Failed : PLMBatchSaveStatus::NotWritten;
  }

  // The host saves the document itself: the provider gives the target path and flags (and fills the record
  // with them), the host copies, through the same gates, plan and copy as the provider's own save.
  void SaveByHost(DocumentResult& ioDoc, VELBaseUnknown* iDocument) {
    ioDoc.saveAttempted = true;
    PLMBatchSaveRecord& record = _context.CurrentSave();
    VELUnicodeString source = Unicode(ioDoc.id), sourceDir, sourceName;
    VELSplitPath(&source, &sourceDir, &sourceName);
    VELUnicodeString report;
    const PLMBatchNonModifiedRules rules = NonModifiedRules();
    if (PLMBatchStopsNonModified(ioDoc.modified, rules) ||
        PLMBatchStopsNonModifiedAt(ioDoc.modified, rules, DefaultTargetDir(), sourceDir)) {
      // As the provider's own save: reported, not written, and the document stays locked.
      report.Append(read_errmsg(PLMBatchSaveMessage::kNotWritten, 1, &source));
      record.status = PLMBatchSaveStatus::NotWritten;
      ioDoc.saveReport = Utf8(report);
      ioDoc.messages = TakeMessages();
      return;
    }
    VELUnicodeString target = sourceName;
    short replace = 0, backUp = 0, status = PLMBatchSaveOptionStatus::kApplied;
    ioDoc.saveResult = _output->ApplyInternalOption(target, replace, backUp, status);
    if (record.status == PLMBatchSaveStatus::Unchanged) {
      // Its target holds it already: nothing to copy.
    } else if (status == PLMBatchSaveOptionStatus::kInactive ||
               status == PLMBatchSaveOptionStatus::kTargetNotWritable) {
      record.status = PLMBatchSaveStatus::Failed;
      record.code = PLMBatchSaveMessage::kCopyFailed;
      report =
          Unicode(HostText(status == PLMBatchSaveOptionStatus::kInactive ? "Reason.SaveOptionsOff"
                                                                         : "Reason.TargetFolderNotWritable") +
                  "\n");
    } else {
      // A back-up copy that failed (status 6) was of a file that stays, or of the one this write replaces,
      // which the copy then keeps itself: as in the provider's own save, the write goes on.
      VELUnicodeString targetDir, targetName;
      VELSplitPath(&target, &targetDir, &targetName);
      PLMBatchSaveFacts facts;
      facts.replacing = replace == 1;
      facts.backUps = facts.replacing && _hostBackUps;
      facts.outputResult = PLMBatchInfraServices::CheckIfFile(target, facts.outputState, 2, 0);
      PLMBatchSavePlan plan = PLMBatchPlanSave(facts);
      PLMBatchSaveCopy copy{sourceDir, sourceName, targetDir, targetName, target};
      copy.replacedBackedUp = record.targetBackedUp;
      VELUnicodeString keptAs;
      const HRESULT copied = PLMBatchCopyAsPlanned(
          facts, plan, copy, [&] { report.Append(read_errmsg(PLMBatchSaveMessage::kReplacing, 1, &target)); },
          keptAs, record);
      const int number = plan.refusal != 0 ? plan.refusal
                         : FAILED(copied)  ? PLMBatchSaveMessage::kCopyFailed
                                           : PLMBatchSaveMessage::kWritten;
      report.Append(read_errmsg(number, 1, &target));
    }
    // The code is the number of the message that says why the document was not written, as the provider's.
    ioDoc.saveCode = record.code;
    ioDoc.saveReport = Utf8(report);
    ioDoc.messages = TakeMessages();
    VELUnLockDocument(static_cast<VELDocument*>(iDocument));
  }

  const BatchFile& _batch;
  const HostOptions& _options;
  const RunEvents& _events;
  RunResult& _result;
  VELBatchContext _context;
  ProviderHandle _input, _output;
  VELListValVELUnicodeString _accepted;
  std::vector<Modified> _acceptedModified;  // each accepted path's flag, by its position in _accepted
  std::vector<VELBaseUnknown_var> _documents;
  bool _hostBackUps = false;  // the output provider's "SaveBackUpData" is Yes, for host saves
  std::unordered_set<std::string> _targetsWritten;
  PlannedTargets _planned;             // where each document is to go, when the run is shared among workers
  std::vector<Candidate> _candidates;  // the batch's, in batch order
  std::vector<std::size_t> _listedAt;  // the candidates of _planned (those the provider is to see)
  bool _outputPrepared = false;
  bool _outputBound = false;
  std::string _outputError;  // why the output side could not be prepared
  bool _inWorker = false;    // in a worker that runs every phase: the parent tells the candidates
  std::vector<NotificationRecord> _workerNotifications;
  std::optional<WorkerNews> _workerReturnCode;  // the first worker's that set one
  RealForms _realForms;                         // of the receiving folders, for the targets' real forms
};

void Summarise(RunResult& ioResult) {
  RunSummary& s = ioResult.summary;
  s.candidates = static_cast<int>(ioResult.candidates.size());
  for (std::size_t i = 0; i < ioResult.candidates.size(); ++i)
    s.refused += ioResult.candidates.Verdict(i) != 0;
  for (std::size_t i = 0; i < ioResult.documents.size(); ++i) {
    if (ioResult.documents.Lost(i)) {
      ++s.unknown;
      continue;
    }
    if (!ioResult.documents.Opened(i)) {
      ++s.failed;
      continue;
    }
    const PLMBatchSaveStatus status = ioResult.documents.Status(i);
    s.written += IsWritten(status);
    s.notWritten += status == PLMBatchSaveStatus::NotWritten;
    s.failed += status == PLMBatchSaveStatus::Failed;
    s.unchanged += status == PLMBatchSaveStatus::Unchanged;
    s.conflicts += ioResult.documents.Conflict(i);
    s.fellBack += ioResult.documents.FellBack(i);
  }
  const bool problems = s.refused > 0 || s.failed > 0 || s.conflicts > 0 || s.fellBack > 0 || s.unknown > 0;
  ioResult.exitCode = !ioResult.fatal.empty() ? 2 : problems ? 1 : 0;
}

}  // namespace

RunResult RunBatch(const BatchFile& iBatch, const HostOptions& iOptions, RunScope iScope,
                   const RunEvents& iEvents) {
  RunResult result;
  result.dryRun = iOptions.dryRun;
  // A shard names itself from the start: one stopped before it took its share (of 0, no positions) merges.
  result.shard = iOptions.shard;
  {
    BatchRunner runner(iBatch, iOptions, iEvents, result);
    if (runner.SetUp()) {
      // Each phase looks in the same few folders document after document: its calls are made in handles of
      // them. Listing, admission, selection and opening only look, before any save: each path is looked at
      // once for them (the listing apart: the output's folders may be made before the admission).
      bool listed = false;
      {
        velos::FolderHandles handles(velos::FolderHandles::Lookups::OncePerPath);
        listed = runner.List() && (iScope != RunScope::Full || runner.ReportIsNoneOfTheRunsFiles());
      }
      WorkPlan plan;
      const bool shared = listed && iScope == RunScope::Full && runner.PlanFromListing(plan);
      if (shared) {
        runner.RunInWorkers(plan);
      } else if (listed) {
        {
          velos::FolderHandles handles(velos::FolderHandles::Lookups::OncePerPath);
          runner.Admit();
          if (result.fatal.empty() && iScope == RunScope::Full) runner.SelectAndOpen();
        }
        if (result.fatal.empty() && iScope == RunScope::Full) {
          velos::FolderHandles handles;
          runner.Save();
        }
      }
      runner.Finish();
    }
  }
  Summarise(result);
  return result;
}

int RunAsWorker(const BatchFile& iBatch, const HostOptions& iOptions, const RunEvents& iEvents) {
  std::string input;
  velos::WorkerGroup::Send send;
  std::vector<Candidate> candidates;
  std::vector<std::size_t> share;
  if (!velos::TakeWorkerChannel(input, send).ok() || !DecodeShare(input, candidates, share)) return 2;
  RunResult result;
  BatchRunner runner(iBatch, iOptions, iEvents, result);
  if (!runner.SetUp() || !runner.TakeShare(std::move(candidates))) return 2;
  return runner.WorkShare(share, send);
}

bool ReportTags(const BatchFile& iBatch, const HostOptions& iOptions,
                std::vector<std::pair<std::string, TagReport>>& oSides, std::string& oError) {
  VELBatchContext context;
  if (!SetUpContext(iBatch, iOptions, context, oError)) return false;
  const std::pair<const char*, const ProviderSide*> sides[] = {{"input", &iBatch.input},
                                                               {"output", &iBatch.output}};
  for (const auto& [role, side] : sides) {
    if (!side->present) continue;
    ProviderHandle provider;
    if (!CreateProvider(side->provider, provider, oError)) return false;
    provider->SetBatchContext(&context);
    ApplyTags(provider, side->tags, iBatch);
    TagReport report;
    report.provider = side->provider;
    VELListValVELUnicodeString names = provider->GetListOfTagParameter();
    for (int i = 1; i <= names.Size(); ++i) {
      VELListValVELUnicodeString values = provider->GetParameterValue(names[i], nullptr);
      std::vector<std::string> texts;
      for (int j = 1; j <= values.Size(); ++j) {
        VELUnicodeString value = values[j];
        if (names[i] == "Directory_mapping") PLMBatchInfraServices::DecodeValueFromXML(value);
        texts.push_back(Utf8(value));
      }
      report.tags.emplace_back(Utf8(names[i]), texts);
    }
    VELListValVELUnicodeString valuated = provider->GetListOfValuatedTags();
    for (int i = 1; i <= valuated.Size(); ++i) report.valuated.push_back(Utf8(valuated[i]));
    oSides.emplace_back(role, report);
  }
  return true;
}

}  // namespace plmbatch
