// The save options for a document the host saves itself: the provider computes the target path (with the
// renaming rules and their "ifExist" condition), the replace and back-up flags and a status, and backs up
// a file of the document's name already in the target directory. It copies no document.
#include <memory>

#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFilePaths.h"
#include "PLMBatchSavePlan.h"
#include "VELBatchContext.h"
#include "VELPath.h"
#include "VELTrace.h"

namespace {

// A back-up by a copy of iName in iDirectory before the host writes: oBackUp 1 when it is made, oRC 6 when
// it cannot be. True when it is made.
bool BackUpForHostSave(const VELUnicodeString& iDirectory, const VELUnicodeString& iName, short& oBackUp,
                       short& oRC, PLMBatchSaveRecord& ioRecord) {
  VELUnicodeString backUpName;
  const bool made = SUCCEEDED(PLMBatchBackUpByCopy(iDirectory, iName, backUpName, ioRecord));
  if (made) {
    oBackUp = 1;
  } else {
    oRC = PLMBatchSaveOptionStatus::kBackUpFailed;
  }
  if (BatchTrace.IsActive()) {
    BatchTraceLog("File:ApplyInternalOption-Save BackUp data in <%s>", backUpName.ConvertToChar());
  }
  return made;
}

}  // namespace

HRESULT PLMBatchProviderFileAdapter::ApplyInternalOption(VELUnicodeString& ioDocPath, short& oReplace,
                                                         short& oBackUp, short& oRC) {
  // The save-option keywords are accepted, even with the options switched off, and do nothing.
  if (ioDocPath == "Disconnect" || ioDocPath == "Connect") {
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:ApplyInternalOption - SaveOption <%s> not implemented", ioDocPath.ConvertToChar());
    }
    oRC = PLMBatchSaveOptionStatus::kApplied;
    return S_OK;
  }
  if (!_activateSaveOptions) {
    oRC = PLMBatchSaveOptionStatus::kInactive;
    if (BatchTrace.IsActive()) BatchTraceWarning("File:ApplyInternalOption - SaveOption inactive");
    return E_FAIL;
  }

  if (BatchTrace.IsActive())
    BatchTraceEnter("File:ApplyInternalOption on Doc <%s>", ioDocPath.ConvertToChar());
  oRC = PLMBatchSaveOptionStatus::kApplied;
  HRESULT result = E_FAIL;
  // What is decided is recorded for the host that asked (through its batch context), which tells whether
  // the document was modified; a caller without one gets the options of a modified document.
  PLMBatchSaveRecord unrecorded;
  PLMBatchSaveRecord& record = _batchCtxt != nullptr ? _batchCtxt->CurrentSave() : unrecorded;

  const VELUnicodeString givenPath = ioDocPath;
  VELUnicodeString givenDir, name;
  VELSplitPathEx(&givenPath, &givenDir, &name);
  ioDocPath = name;
  if (BatchTrace.IsActive()) {
    BatchTraceLog("File:ApplyInternalOption-DocPath <%s>", givenDir.ConvertToChar());
    BatchTraceLog("File:ApplyInternalOption-DocName <%s>", name.ConvertToChar());
  }

  // The batch's default target directory is fetched once and kept; it serves bare names only.
  if (_defaultTargetDir.IsEmpty() != 0 && _batchCtxt != nullptr) {
    _defaultTargetDir = _batchCtxt->GetMappingDirectory("\\ DEFAULT \\");
  }
  const VELUnicodeString targetDir = givenDir.IsEmpty() != 0 ? _defaultTargetDir : givenDir;

  if (PLMBatchInfraServices::CheckIfDirectory(targetDir) == 2) {
    oRC = PLMBatchSaveOptionStatus::kTargetNotWritable;
    if (BatchTrace.IsActive()) {
      BatchTraceError("File:ApplyInternalOption-Target Dir <%s> has no write access",
                      targetDir.ConvertToChar());
    }
    return E_FAIL;
  }

  if (_renameScope != "No") ioDocPath = GetNewName(name);
  // As in the provider's own save, a non-modified document keeps its name unless its renaming is asked for.
  if (PLMBatchKeepsItsName(record.modified, {_fileSaveNonModifiedDoc == "Yes", _keepAtSameLocation == "Yes",
                                             _fileRenameNonModifiedDoc == "Yes"}))
    ioDocPath = name;

  // With "ifExist" the new name is used only when a writable file of the given name is there.
  int state = 0;
  result = plmbatchfile::CheckFileIn(targetDir, name, state);
  if (_renameScope.Compare("ifExist") == 2 && state != 1) ioDocPath = name;

  // A document whose target holds it already, when the host asks, is not saved: nothing is backed up.
  if (record.skipUnchanged && record.source.IsEmpty() == 0) {
    if (const std::unique_ptr<VELUnicodeString> target = plmbatchfile::JoinPath(targetDir, ioDocPath);
        target && PLMBatchHoldsItsSource(record.source, *target, record.byContent)) {
      record.status = PLMBatchSaveStatus::Unchanged;
      record.target = *target;
      ioDocPath = *target;
      if (BatchTrace.IsActive())
        BatchTraceLeave("File:ApplyInternalOption Unchanged <%s>", ioDocPath.ConvertToChar());
      return S_OK;
    }
  }

  PLMBatchSaveFacts facts;
  facts.replacing = _fileReplace == "Yes";
  facts.backUps = facts.replacing && _saveBackUpData.Compare("Yes") == 2;
  if (BatchTrace.IsActive()) BatchTraceLog("File:ApplyInternalOption-TagReplace=%d", facts.replacing ? 1 : 0);
  if (facts.replacing) {
    oReplace = 1;
    if (facts.backUps) {
      if (BatchTrace.IsActive()) BatchTraceLog("File:ApplyInternalOption-TagBackUp=YES");
      result = plmbatchfile::CheckFileIn(targetDir, name, state);
      facts.currentState = state;
      // The file backed up is the one of the given name, whatever the new name is; it is a copy, since the
      // file stays until the host writes.
      const bool currentBackedUp = state != 0 && BackUpForHostSave(targetDir, name, oBackUp, oRC, record);
      record.targetBackedUp = currentBackedUp && ioDocPath == name;
      // The file of the new name that the host's write will replace is kept as well.
      facts.outputIsCurrent = ioDocPath == name;
      if (!facts.outputIsCurrent) {
        facts.outputResult = plmbatchfile::CheckFileIn(targetDir, ioDocPath, facts.outputState);
        if (PLMBatchPlanSave(facts).keepReplaced)
          record.targetBackedUp = BackUpForHostSave(targetDir, ioDocPath, oBackUp, oRC, record);
      }
    }
  }

  if (const std::unique_ptr<VELUnicodeString> target = plmbatchfile::JoinPath(targetDir, ioDocPath)) {
    ioDocPath = *target;
  }
  record.target = ioDocPath;
  if (FAILED(result) && oRC == PLMBatchSaveOptionStatus::kApplied)
    oRC = PLMBatchSaveOptionStatus::kCheckFailed;

  if (BatchTrace.IsActive()) {
    BatchTraceLeave("File:ApplyInternalOption RC=%d on <%s>", static_cast<int>(oRC),
                    ioDocPath.ConvertToChar());
  }
  return result;
}
