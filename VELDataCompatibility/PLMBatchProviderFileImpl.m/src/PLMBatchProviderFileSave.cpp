// Writing one document: its file is copied into the receiving directory under its new name, after the
// role and write-mode checks, the gates for non-modified documents, the de-duplication of names in a flat
// target, the back-up of a file it replaces and the replace policy. Outcomes go to the report as catalog
// messages and to oRC; the lock taken when the document was opened is released after the write attempt.
#include <memory>

#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileModuleState.h"
#include "PLMBatchProviderFilePaths.h"
#include "PLMBatchSavePlan.h"
#include "VELBaseUnknown_var.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELFatalError.h"
#include "VELPath.h"
#include "VELTrace.h"

namespace {

// Appends the catalog message iNumber with its one parameter to the report, when there is one.
void Report(VELUnicodeString* ioReport, int iNumber, const VELUnicodeString& iParameter) {
  if (ioReport != nullptr) ioReport->Append(read_errmsg(iNumber, 1, &iParameter));
}

}  // namespace

HRESULT PLMBatchProviderFileAdapter::SaveDocument(VELBaseUnknown* iDocument, int iModified, int& oRC,
                                                  VELUnicodeString* ioReport) {
  // Only the batch's output provider (or a batch that names none) writes.
  VELCheck(_batchCtxt != nullptr, "_batchCtxt != NULL");
  const VELUnicodeString outProvider = _batchCtxt->GetPLMBatchOutProviderName();
  if (outProvider.IsEmpty() == 0 && outProvider != "File") {
    if (BatchTrace.IsActive()) {
      BatchTraceWarning(
          "File:SaveDocument: \"File\" Provider is an Input Provider. Its trying to Save which is not "
          "permitted");
      BatchTraceWarning("Output Provider is <%s> ", outProvider.ConvertToChar());
    }
    return E_FAIL;
  }

  // A batch that reads writes nothing.
  if (_batchCtxt->GetWriteMode() != 2) {
    if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Write not requested");
    return S_OK;
  }

  // The document is the pointer itself; its id names the file to copy.
  if (BatchTrace.IsActive()) BatchTraceEnter("File:SaveDocument-write a File document");
  oRC = 0;
  HRESULT result = E_FAIL;
  VELDocument* const document = static_cast<VELDocument*>(iDocument);
  VELIDocId* docId = nullptr;
  if (document != nullptr) document->GetDocId(docId);
  const VELBaseUnknown_var docIdHolder = VELBaseUnknown_var::Adopt(docId);
  VELUnicodeString documentPath;
  if (docId != nullptr) docId->GetIdentifierText(documentPath);
  const VELUnicodeString firstPath = documentPath;
  // What the save decides is recorded as it decides, for the host.
  PLMBatchSaveRecord& record = _batchCtxt->CurrentSave();
  record.status = PLMBatchSaveStatus::Failed;
  const PLMBatchNonModifiedRules rules{_fileSaveNonModifiedDoc == "Yes", _keepAtSameLocation == "Yes",
                                       _fileRenameNonModifiedDoc == "Yes"};

  // A non-modified document is not written unless the configuration asks for it; it stays locked.
  if (PLMBatchStopsNonModified(iModified != 0, rules)) {
    record.status = PLMBatchSaveStatus::NotWritten;
    Report(ioReport, PLMBatchSaveMessage::kNotWritten, firstPath);
    if (BatchTrace.IsActive()) BatchTraceLeave("File:SaveDocument-Non modified document");
    return S_OK;
  }

  // The tail shared by every exit after a write attempt (and by the two null checks).
  const auto finish = [&](HRESULT iResult) {
    if (BatchTrace.IsActive()) {
      if (SUCCEEDED(iResult)) {
        BatchTraceLeave("File:SaveDocument-Ecriture OK du doc");
      } else {
        BatchTraceError("File:SaveDocument-Ecriture KO");
      }
    }
    if (document != nullptr) VELUnLockDocument(document);
    return iResult;
  };

  // Nothing to write without a document and its id.
  if (document == nullptr) {
    if (BatchTrace.IsActive()) BatchTraceWarning("File:SaveDocument-Document NULL !! -> Write aborted");
    return finish(result);
  }
  if (docId == nullptr) {
    if (BatchTrace.IsActive()) {
      BatchTraceWarning("File:SaveDocument-Conversion Document -> DocId NULL !! - Write aborted");
    }
    return finish(result);
  }

  // The source directory and file name.
  VELUnicodeString sourceDir, sourceName;
  VELSplitPath(&documentPath, &sourceDir, &sourceName);
  VELUnicodeString workingName = sourceName;

  // In a flat target the name is made unique among the batch's documents.
  if (_keepFileTree != "Yes") {
    PLMBatchFileServices::XXXHandleDuplicateFileName(_batchCtxt->GetListOfDoc(), workingName,
                                                     duplicateNameCounter, 0, 1);
    documentPath = sourceDir + "\\" + workingName;
  }

  // The receiving directory: the mapping's, else the batch's own output directory.
  VELUnicodeString targetDir = getAndCreateTargetDir(documentPath);
  if (targetDir.IsEmpty() != 0) targetDir = _batchCtxt->GetMappingDirectory("\\ PLMBATCH \\");
  if (BatchTrace.IsActive()) {
    BatchTraceLog("File:SaveDocument-Receiving Directory is <%s>", targetDir.ConvertToChar());
  }

  // A non-modified document is not written back into its own directory unless it is renamed.
  if (PLMBatchStopsNonModifiedAt(iModified != 0, rules, targetDir, sourceDir)) {
    record.status = PLMBatchSaveStatus::NotWritten;
    Report(ioReport, PLMBatchSaveMessage::kNotWritten, firstPath);
    if (BatchTrace.IsActive()) BatchTraceLeave("File:SaveDocument-Document not saved due to configuration");
    return S_OK;
  }

  // The new name; a non-modified document keeps its name unless its renaming is asked for.
  VELUnicodeString newName = GetNewName(workingName);
  if (PLMBatchKeepsItsName(iModified != 0, rules)) newName = sourceName;

  // With "ifExist" the new name is used only when a writable file of the current name is there.
  int state = 0;
  if (_renameScope.Compare("ifExist") == 2) {
    plmbatchfile::CheckFileIn(targetDir, sourceName, state);
    if (state != 1) newName = sourceName;
  }

  std::unique_ptr<VELUnicodeString> outputPath;
  if (const std::unique_ptr<VELUnicodeString> realTarget = plmbatchfile::RealPath(targetDir)) {
    outputPath = plmbatchfile::JoinPath(*realTarget, newName);
  }

  // A document whose target holds it already, when the host asks, is not saved at all: nothing is
  // replaced or backed up.
  if (record.skipUnchanged && outputPath &&
      PLMBatchHoldsItsSource(sourceDir + "\\" + sourceName, *outputPath, record.byContent)) {
    record.status = PLMBatchSaveStatus::Unchanged;
    record.target = *outputPath;
    if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Unchanged <%s>", outputPath->ConvertToChar());
    return finish(S_OK);
  }

  // What is on disk decides, once: the current name (looked at with back-ups on), then the output path.
  PLMBatchSaveFacts facts;
  facts.replacing = _fileReplace == "Yes";
  facts.backUps = facts.replacing && _saveBackUpData.Compare("Yes") == 2;
  facts.outputIsCurrent = newName == sourceName;
  std::unique_ptr<VELUnicodeString> currentPath;
  HRESULT currentResult = E_FAIL;
  if (facts.backUps) {
    currentPath = plmbatchfile::JoinPath(targetDir, sourceName);
    if (currentPath)
      currentResult = PLMBatchInfraServices::CheckIfFile(*currentPath, facts.currentState, 2, 0);
  }
  // Nothing has changed the current name since its check: where the output is that path, the answer stands.
  if (outputPath && currentPath && currentPath->Compare(*outputPath) == 2) {
    facts.outputResult = currentResult;
    facts.outputState = facts.currentState;
  } else if (outputPath) {
    facts.outputState = 0;
    facts.outputResult = PLMBatchInfraServices::CheckIfFile(*outputPath, facts.outputState, 2, 0);
  }
  PLMBatchSavePlan plan = PLMBatchPlanSave(facts);

  // The file bearing the current name is backed up before anything may replace it: by a copy where it stays,
  // or, where the write replaces it, by the copy of the document itself, which moves it to its back-up name
  // as it takes the name (traced once the copy gave it).
  if (plan.backUpCurrentByCopy) {
    // Its failure leaves the file as it is and does not stop the write, which does not replace it.
    VELUnicodeString backUpName;
    PLMBatchBackUpByCopy(targetDir, sourceName, backUpName, record);
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SaveDocument-Save BackUp data in <%s>", backUpName.ConvertToChar());
    }
  }
  if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Replace=%d", facts.replacing ? 1 : 0);
  if (!outputPath) {
    if (BatchTrace.IsActive()) BatchTraceError("File:SaveDocument-NewPath Null - Write aborted");
    return E_FAIL;
  }
  const VELUnicodeString& output = *outputPath;

  // The replace policy: a present file stops the write or is replaced; a name found free is taken only if it
  // still is, and one taken in the meantime is looked at again and treated as any present file.
  VELUnicodeString keptAs;
  const PLMBatchSaveCopy copy{sourceDir, sourceName, targetDir, newName, output};
  result = PLMBatchCopyAsPlanned(
      facts, plan, copy, [&] { Report(ioReport, PLMBatchSaveMessage::kReplacing, output); }, keptAs, record);
  if (plan.refusal != 0) {
    if (BatchTrace.IsActive()) {
      BatchTraceWarning(plan.refusal == PLMBatchSaveMessage::kPresent
                            ? "File:SaveDocument-OutputDoc <%s> existe + noreplace"
                            : "File:SaveDocument-OutputDoc <%s> existe WKO",
                        output.ConvertToChar());
    }
    oRC = plan.refusal;
    Report(ioReport, plan.refusal, output);
    result = E_FAIL;
  }
  if (oRC == 0) {
    if (FAILED(result)) {
      if (BatchTrace.IsActive())
        BatchTraceWarning("File:SaveDocument-Write <%s> aborted", output.ConvertToChar());
      oRC = PLMBatchSaveMessage::kCopyFailed;
      Report(ioReport, PLMBatchSaveMessage::kCopyFailed, output);
    } else {
      if (BatchTrace.IsActive() && keptAs.IsEmpty() == 0) {
        BatchTraceLog("File:SaveDocument-Save BackUp data in <%s>", keptAs.ConvertToChar());
      }
      if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Write OK <%s>", output.ConvertToChar());
      Report(ioReport, PLMBatchSaveMessage::kWritten, output);
    }
  }

  return finish(result);
}
