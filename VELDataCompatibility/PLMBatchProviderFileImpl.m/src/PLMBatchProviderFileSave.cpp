// Writing one document: its file is copied into the receiving directory under its new name, after the
// role and write-mode checks, the gates for non-modified documents, the de-duplication of names in a flat
// target, the back-up of a file it replaces and the replace policy. Outcomes go to the report as catalog
// messages and to oRC; the lock taken when the document was opened is released after the write attempt.
#include <memory>

#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileBackUp.h"
#include "PLMBatchProviderFileModuleState.h"
#include "PLMBatchProviderFilePaths.h"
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

  // A non-modified document is not written unless the configuration asks for it; it stays locked.
  if (iModified == 0 && _fileSaveNonModifiedDoc != "Yes") {
    Report(ioReport, -103, firstPath);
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
  if (!(_keepAtSameLocation == "Yes" && _fileSaveNonModifiedDoc == "Yes") && targetDir == sourceDir &&
      _fileRenameNonModifiedDoc != "Yes" && iModified == 0) {
    Report(ioReport, -103, firstPath);
    if (BatchTrace.IsActive()) BatchTraceLeave("File:SaveDocument-Document not saved due to configuration");
    return S_OK;
  }

  // The new name; a non-modified document keeps its name unless its renaming is asked for.
  VELUnicodeString newName = GetNewName(workingName);
  if (iModified == 0 && _fileRenameNonModifiedDoc != "Yes") newName = sourceName;

  // With "ifExist" the new name is used only when a writable file of the current name is there.
  int state = 0;
  if (_renameScope.Compare("ifExist") == 2) {
    plmbatchfile::CheckFileIn(targetDir, sourceName, state);
    if (state != 1) newName = sourceName;
  }

  // The file bearing the current name is backed up before anything may replace it. When the write replaces
  // that very file, the copy itself keeps it under the back-up name (a second name given just before the
  // rename: nothing is copied or freed); wherever the write does not go ahead that way, the back-up is a
  // copy made as before. With the trace on, the back-up is always the copy, so that the trace is the same.
  const bool replacing = _fileReplace == "Yes";
  bool backUpFailed = false;
  bool backUpByCopy = false;  // the back-up is left to the copy of the document
  VELUnicodeString backUpName;
  const auto backUpNow = [&] {
    backUpByCopy = false;
    backUpFailed = FAILED(plmbatchfile::BackUpFile(targetDir, sourceName, backUpName));
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SaveDocument-Save BackUp data in <%s>", backUpName.ConvertToChar());
    }
  };
  // What that check found at the current name, and its answer, for the output check below.
  std::unique_ptr<VELUnicodeString> checkedPath;
  int checkedState = 0;
  HRESULT checkedResult = E_FAIL;
  if (replacing && _saveBackUpData.Compare("Yes") == 2) {
    checkedPath = plmbatchfile::JoinPath(targetDir, sourceName);
    state = 0;
    if (checkedPath) checkedResult = PLMBatchInfraServices::CheckIfFile(*checkedPath, state, 2, 0);
    checkedState = state;
    if (state != 0) {
      if (newName == sourceName && !BatchTrace.IsActive()) {
        backUpByCopy = true;
        backUpName = plmbatchfile::BackUpBaseName(sourceName);
      } else {
        backUpNow();
      }
    }
  }

  // The output path: the resolved receiving directory joined with the new name.
  std::unique_ptr<VELUnicodeString> outputPath;
  if (const std::unique_ptr<VELUnicodeString> realTarget = plmbatchfile::RealPath(targetDir)) {
    outputPath = plmbatchfile::JoinPath(*realTarget, newName);
  }
  if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Replace=%d", replacing ? 1 : 0);
  if (!outputPath) {
    if (BatchTrace.IsActive()) BatchTraceError("File:SaveDocument-NewPath Null - Write aborted");
    return E_FAIL;
  }
  const VELUnicodeString& output = *outputPath;

  // The replace policy decides whether a file already at the output path stops the write.
  // Nothing has changed the current name since the back-up check when that check found nothing there, or
  // when the copy keeps the back-up: where the output is that name, the check's answer stands.
  state = 0;
  const bool currentNameUnchanged = backUpByCopy || (SUCCEEDED(checkedResult) && checkedState == 0);
  if (currentNameUnchanged && checkedPath && checkedPath->Compare(output) == 2) {
    state = checkedState;
    result = checkedResult;
  } else {
    result = PLMBatchInfraServices::CheckIfFile(output, state, 2, 0);
  }
  // The copy keeps the back-up only where it replaces a writable file; anywhere else it is made now.
  if (backUpByCopy && (FAILED(result) || state != 1)) backUpNow();
  if (FAILED(result) || state != 0) {
    if (!replacing) {
      if (BatchTrace.IsActive()) {
        BatchTraceWarning("File:SaveDocument-OutputDoc <%s> existe + noreplace", output.ConvertToChar());
      }
      oRC = 81;
      result = E_FAIL;
      Report(ioReport, 81, output);
    } else if (state == -1) {
      if (BatchTrace.IsActive()) {
        BatchTraceWarning("File:SaveDocument-OutputDoc <%s> existe WKO", output.ConvertToChar());
      }
      oRC = 74;
      result = E_FAIL;
      Report(ioReport, 74, output);
    } else if (backUpFailed && newName == sourceName) {
      // The file that could not be backed up is the one the write would replace: it is kept as it is.
      if (BatchTrace.IsActive()) {
        BatchTraceError("File:SaveDocument-BackUp failed, <%s> not replaced - Write aborted",
                        output.ConvertToChar());
      }
      oRC = 79;
      result = E_FAIL;
      Report(ioReport, 79, output);
    } else if (!backUpByCopy) {
      Report(ioReport, -81, output);  // with the back-up left to the copy, once the back-up is there
    }
  }

  // The copy of the document's own file (never the de-duplicated name) into the receiving directory.
  if (oRC == 0 && backUpByCopy) {
    result = PLMBatchInfraServices::CopyOneFileToDirKeepingBackUp(sourceDir, sourceName, targetDir, newName,
                                                                  backUpName);
    if (result == E_ABORT) {
      // Nothing was changed: the back-up as a copy, then the write, as everywhere else.
      backUpNow();
      if (backUpFailed) {
        oRC = 79;
        result = E_FAIL;
        Report(ioReport, 79, output);
      }
    }
    if (oRC == 0) Report(ioReport, -81, output);
  }
  if (oRC == 0 && !backUpByCopy) {
    result = PLMBatchInfraServices::CopyOneFileToDir(sourceDir, sourceName, targetDir, newName);
  }
  if (oRC == 0) {
    if (FAILED(result)) {
      if (BatchTrace.IsActive())
        BatchTraceWarning("File:SaveDocument-Write <%s> aborted", output.ConvertToChar());
      oRC = 79;
      Report(ioReport, 79, output);
    } else {
      if (BatchTrace.IsActive()) BatchTraceLog("File:SaveDocument-Write OK <%s>", output.ConvertToChar());
      Report(ioReport, -104, output);
    }
  }

  return finish(result);
}
