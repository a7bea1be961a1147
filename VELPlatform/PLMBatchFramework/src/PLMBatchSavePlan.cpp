/*
 * Decides whether and how a document may be saved over what is at its target, carries the copy out
 * and records what it left on disk. PLMBatchPlanSave works on the given facts alone, without
 * looking at the disk. PLMBatchCopyAsPlanned acts on that plan and, when a name thought free turns
 * out taken, refreshes the facts and plans again. The remaining functions back up a file by copy,
 * apply the rules for non-modified documents and tell whether a target already holds its source.
 */
#include "PLMBatchSavePlan.h"

#include <cerrno>
#include <cstring>

#include "PLMBatchCopy.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"
#include "VELTime.h"

PLMBatchSavePlan PLMBatchPlanSave(const PLMBatchSaveFacts& iFacts) {
  PLMBatchSavePlan plan;
  // A failed look at the output counts as present: what could not be examined must not be treated
  // as a free name.
  const bool present = FAILED(iFacts.outputResult) || iFacts.outputState != 0;
  const bool currentThere = iFacts.backUps && iFacts.currentState != 0;
  if (present && !iFacts.replacing) {
    plan.refusal = PLMBatchSaveMessage::kPresent;
  } else if (present && iFacts.outputState == -1) {
    plan.refusal = PLMBatchSaveMessage::kNotWritable;
    // The current file is still to be backed up, although the save itself is refused.
    plan.backUpCurrentByCopy = currentThere;
  } else if (present) {
    plan.replaces = true;
    plan.keepReplaced = iFacts.backUps;
    // When the output is the current file, keeping what is replaced already preserves it, and a
    // copy would be a second back-up of the same file.
    plan.backUpCurrentByCopy = currentThere && !iFacts.outputIsCurrent;
  } else {
    plan.backUpCurrentByCopy = currentThere;
  }
  return plan;
}

// Makes at most three attempts. ioFacts and ioPlan are updated when the name is found taken, so
// afterwards they describe the last plan and not the one passed in. iReplacing may be empty, and
// is called before each attempt that replaces, so it can run more than once.
HRESULT PLMBatchCopyAsPlanned(PLMBatchSaveFacts& ioFacts, PLMBatchSavePlan& ioPlan,
                              const PLMBatchSaveCopy& iCopy, const std::function<void()>& iReplacing,
                              VELUnicodeString& oKeptAs, PLMBatchSaveRecord& ioRecord) {
  ioRecord.target = iCopy.output;
  PLMBatchCopyOutcome outcome;
  for (int attempt = 0; ioPlan.refusal == 0; ++attempt) {
    if (ioPlan.replaces && iReplacing) iReplacing();
    // A back-up made by the caller covers only the file seen before the first attempt. On a later
    // attempt something else may hold the name, so it is kept again.
    const bool keep = ioPlan.keepReplaced && (attempt > 0 || !iCopy.replacedBackedUp);
    const PLMBatchTaking taking = ioPlan.noReplace() ? PLMBatchTaking::NewName
                                  : keep             ? PLMBatchTaking::BackingUp
                                                     : PLMBatchTaking::Replace;
    const char* operation = taking == PLMBatchTaking::NewName ? "PLMBatchInfraServices:CopyOneFileToNewName"
                            : taking == PLMBatchTaking::BackingUp
                                ? "PLMBatchInfraServices:CopyOneFileToDirBackingUp"
                                : "PLMBatchInfraServices:CopyOneFileToDir";
    outcome = PLMBatchCopy(
        operation, iCopy.sourceDir, iCopy.sourceName, iCopy.targetDir, iCopy.targetName, taking,
        taking == PLMBatchTaking::BackingUp ? PLMBatchBackUpBaseName(iCopy.targetName) : VELUnicodeString());
    // Whatever the copy kept under a back-up name is on disk, and told, even when the copy then failed: the
    // entry it found at the name, then each newcomer that took the name before the copy did. The last one
    // is what the copy replaced.
    if (!outcome.keptAs.empty()) {
      oKeptAs = VELUnicodeString(outcome.keptAs);
      std::vector<std::string> kept{outcome.keptAs};
      kept.insert(kept.end(), outcome.newcomersKept.begin(), outcome.newcomersKept.end());
      for (const std::string& name : kept) {
        // Taken before the append, the size is the index of the entry about to be added. After the
        // loop it points at the last name, the file that was replaced.
        ioRecord.keptReplaced = static_cast<int>(ioRecord.backUps.size());
        ioRecord.backUps.emplace_back(PLMBatchPathIn(iCopy.targetDir, name));
        // An empty entry keeps backUpFacts in step with backUps, so that one index serves both.
        ioRecord.backUpFacts.emplace_back();
      }
    }
    // Only a taken name is worth another attempt. On the third one it is left as a failed copy.
    if (outcome.result != E_FILE_EXISTS || attempt == 2) break;
    ioFacts.outputResult = PLMBatchInfraServices::CheckIfFile(iCopy.output, ioFacts.outputState, 2, 0);
    // What took the name is present, whatever it is: a link or a folder too.
    if (SUCCEEDED(ioFacts.outputResult) && ioFacts.outputState == 0) ioFacts.outputState = 1;
    // If replacing is allowed, the new plan normally turns the next attempt into a replacement. If
    // not, it carries a refusal, which ends the loop.
    ioPlan = PLMBatchPlanSave(ioFacts);
  }
  if (ioPlan.refusal != 0) {
    ioRecord.status = PLMBatchSaveStatus::Failed;
    ioRecord.code = ioPlan.refusal;
    // A file that cannot be written because its file system is mounted read-only: the rights are not why.
    velos::EntryInfo output;
    if (ioPlan.refusal == PLMBatchSaveMessage::kNotWritable &&
        velos::GetEntryInfo(iCopy.output.ToUtf8(), output, velos::AccessChecks::Write).ok() &&
        output.readOnlySystem)
      ioRecord.reason = iCopy.output + ": " + std::strerror(EROFS);
    // A refusal is a decision and not a failed call, so the result is S_OK. Callers must read the
    // record's status to know that nothing was written.
    return S_OK;
  }
  if (FAILED(outcome.result)) {
    ioRecord.status = PLMBatchSaveStatus::Failed;
    ioRecord.code = PLMBatchSaveMessage::kCopyFailed;
    ioRecord.reason = VELUnicodeString(outcome.reason);
  } else {
    ioRecord.status = ioPlan.replaces ? PLMBatchSaveStatus::Replaced : PLMBatchSaveStatus::Written;
    // Size and time come from the copy itself. A later look at the name could describe a file that
    // someone else has put there since.
    ioRecord.written = {true, outcome.copied.size, outcome.copied.modifiedNs};
  }
  return outcome.result;
}

HRESULT PLMBatchBackUpByCopy(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                             VELUnicodeString& oBackUpName, PLMBatchSaveRecord& ioRecord) {
  const PLMBatchCopyOutcome outcome =
      PLMBatchCopyToBackUp(iDirectory, iName, PLMBatchBackUpBaseName(iName), oBackUpName);
  // The record gains a back-up only when one was written, with its name and facts added together.
  // On failure oBackUpName still holds the last name tried.
  if (SUCCEEDED(outcome.result)) {
    ioRecord.backUps.emplace_back(PLMBatchPathIn(iDirectory, oBackUpName.ToUtf8()));
    ioRecord.backUpFacts.push_back({true, outcome.copied.size, outcome.copied.modifiedNs});
  }
  return outcome.result;
}

bool PLMBatchStopsNonModified(bool iModified, const PLMBatchNonModifiedRules& iRules) {
  return !iModified && !iRules.save;
}

bool PLMBatchStopsNonModifiedAt(bool iModified, const PLMBatchNonModifiedRules& iRules,
                                const VELUnicodeString& iTargetDir, const VELUnicodeString& iSourceDir) {
  // A non-modified document going back to its own folder under its own name is stopped unless both
  // keepAtSameLocation and save are set. With save alone it is stopped here, although
  // PLMBatchStopsNonModified lets it pass.
  return !(iRules.keepAtSameLocation && iRules.save) && iTargetDir == iSourceDir && !iRules.rename &&
         !iModified;
}

bool PLMBatchKeepsItsName(bool iModified, const PLMBatchNonModifiedRules& iRules) {
  return !iModified && !iRules.rename;
}

bool PLMBatchHoldsItsSource(const VELUnicodeString& iSource, const VELUnicodeString& iTarget,
                            bool iByContent) {
  // The target is examined without following links, so a link there does not count as holding the
  // source, while a link given as source is followed. Differing sizes settle the answer before any
  // content is read.
  velos::EntryInfo target, source;
  if (!velos::GetEntryInfoNoFollow(iTarget.ToUtf8(), target).ok() ||
      target.kind != velos::EntryKind::Regular ||
      !velos::GetEntryInfo(iSource.ToUtf8(), source, velos::AccessChecks::None).ok() ||
      source.kind != velos::EntryKind::Regular || source.size != target.size)
    return false;
  // Without a content check, equal size and equal modification time in nanoseconds are taken as
  // the same file.
  if (!iByContent) return source.modifiedNs == target.modifiedNs;
  bool same = false;
  // A comparison that fails counts as different.
  return velos::SameContent(iSource.ToUtf8(), iTarget.ToUtf8(), same).ok() && same;
}

// "a.doc" becomes "a.doc.DLC." followed by the time to the second. Two back-ups within one second
// get the same base name, which PLMBatchCopyToBackUp resolves by adding a number.
VELUnicodeString PLMBatchBackUpBaseName(const VELUnicodeString& iName) {
  return iName + ".DLC." + VELTime().ConvertToString("%Y.%m.%d_%H.%M.%S", 0);
}
