// The message numbers of a save, and the one decision that every save takes from what is on disk at the
// output path: write or refuse, whether a present file is replaced, and which back-ups are made and how.
// The provider's own save, its save options and a host that copies the document itself all take it from here.
#pragma once

#include <functional>

#include "PLMBatchFrameworkExport.h"
#include "PLMBatchSaveRecord.h"
#include "VELTypes.h"
#include "VELUnicodeString.h"

// The catalog messages that report a save; negative numbers are outcomes, positive ones failures.
namespace PLMBatchSaveMessage {
inline constexpr int kNotWritten = -103;  // a non-modified document is not written
inline constexpr int kReplacing = -81;    // a present file is replaced
inline constexpr int kWritten = -104;     // the copy was made
inline constexpr int kNotWritable = 74;   // present and not writable, replacing on
inline constexpr int kCopyFailed = 79;    // the copy (or the back-up it needed) failed
inline constexpr int kPresent = 81;       // present, replacing off
}  // namespace PLMBatchSaveMessage

// The status that a document's save options (ApplyInternalOption) answer.
namespace PLMBatchSaveOptionStatus {
inline constexpr short kApplied = 0;            // the options were applied (or a keyword was accepted)
inline constexpr short kInactive = 3;           // the save options are not switched on
inline constexpr short kTargetNotWritable = 4;  // the target directory cannot be written
inline constexpr short kCheckFailed = 5;        // the last existence check failed, or none could run
inline constexpr short kBackUpFailed = 6;       // the back-up copy of a present file failed
}  // namespace PLMBatchSaveOptionStatus

// The gates of a non-modified document, from the tags "File_Save_nonmodified_Doc", "KeepAtSameLocation"
// and "File_Rename_nonmodified_Doc" (each true when exactly "Yes"); the provider's own save and a host that
// saves a document itself take them from here.
struct PLMBatchNonModifiedRules {
  bool save = false;
  bool keepAtSameLocation = false;
  bool rename = false;
};
// Before anything else: a non-modified document is not written unless saving such documents is asked for.
VEL_BATCH_EXPORT bool PLMBatchStopsNonModified(bool iModified, const PLMBatchNonModifiedRules& iRules);
// Once its receiving directory is known: nor into its own directory (the same text), unless it is renamed
// or kept at the same location is asked for.
VEL_BATCH_EXPORT bool PLMBatchStopsNonModifiedAt(bool iModified, const PLMBatchNonModifiedRules& iRules,
                                                 const VELUnicodeString& iTargetDir,
                                                 const VELUnicodeString& iSourceDir);
// A non-modified document keeps its current name unless its renaming is asked for.
VEL_BATCH_EXPORT bool PLMBatchKeepsItsName(bool iModified, const PLMBatchNonModifiedRules& iRules);

// What a save found and is configured to do.
struct PLMBatchSaveFacts {
  bool replacing = false;  // "File_replace" is Yes
  bool backUps = false;    // replacing, and "SaveBackUpData" is Yes
  int currentState = 0;    // the check of the document's current name in the target (with back-ups only)
  bool outputIsCurrent = false;   // the output name is the current name
  HRESULT outputResult = E_FAIL;  // the check of the output path: its code and its state (0 nothing there,
  int outputState = 0;            // 1 a writable file, -1 a file that cannot be written)
};

struct PLMBatchSavePlan {
  int refusal = 0;                   // 0: the copy is made; otherwise 74 or 81, and nothing is written
  bool replaces = false;             // the output is present (or its check failed): reported -81, replaced
  bool keepReplaced = false;         // the replaced file moves to its back-up name as the copy takes its name
  bool backUpCurrentByCopy = false;  // the file of the current name stays, and is backed up by a copy
  // Where nothing was found at the output path, the copy takes the name only if it is still free.
  bool noReplace() const { return refusal == 0 && !replaces; }
};

// The decision: a file at the output path (or a failed check) stops the write with replacing off (81), and
// with replacing on when it cannot be written (74); otherwise it is replaced, and kept under its back-up name
// when back-ups are on. With back-ups, a file of the current name that the write does not replace is backed
// up by a copy, even when the write then stops.
VEL_BATCH_EXPORT PLMBatchSavePlan PLMBatchPlanSave(const PLMBatchSaveFacts& iFacts);

// Where a save's copy goes: the document's file, the receiving directory and name, and the output path that
// the checks looked at (the resolved directory joined with the name).
struct PLMBatchSaveCopy {
  VELUnicodeString sourceDir, sourceName, targetDir, targetName, output;
  bool replacedBackedUp = false;  // the file at the output was backed up before (a host save)
};

// Carries out ioPlan: the copy to a name found free taken only while it is free, a present file replaced,
// kept under its back-up name when the plan says so (unless iCopy says it was backed up already). A name
// taken after the checks is looked at again and the plan taken anew from ioFacts, at most twice; a newcomer
// found so (a file, or a link or a folder, which count as present) is then kept as it is replaced when
// back-ups are on. iReplacing runs before each copy that replaces (the caller's -81). Answers the last copy's
// code (S_OK when the plan ends as a refusal, which ioPlan then holds); oKeptAs names the back-up a replacing
// copy gave. ioRecord gets what the copy did: its target, its status (Written, Replaced, or Failed with the
// message number and the system's reason), and the back-ups it made: that of the entry found at the name,
// then that of each newcomer that took the name between the first back-up and the placement (another run's
// copy), keptReplaced naming the last, which holds what the copy replaced.
VEL_BATCH_EXPORT HRESULT PLMBatchCopyAsPlanned(PLMBatchSaveFacts& ioFacts, PLMBatchSavePlan& ioPlan,
                                               const PLMBatchSaveCopy& iCopy,
                                               const std::function<void()>& iReplacing,
                                               VELUnicodeString& oKeptAs, PLMBatchSaveRecord& ioRecord);

// A back-up by a copy of a file that stays (PLMBatchInfraServices::CopyOneFileToBackUp) of iName in
// iDirectory, told to ioRecord when made. oBackUpName is the name written, or on failure the last tried.
VEL_BATCH_EXPORT HRESULT PLMBatchBackUpByCopy(const VELUnicodeString& iDirectory,
                                              const VELUnicodeString& iName, VELUnicodeString& oBackUpName,
                                              PLMBatchSaveRecord& ioRecord);

// The target holds its source already (a document unchanged since its last save there): a regular file at
// iTarget itself (a link there is not followed) with the source's size and modification time, as a copy
// keeps them, or, with iByContent, with the same bytes. False when either cannot be looked at.
VEL_BATCH_EXPORT bool PLMBatchHoldsItsSource(const VELUnicodeString& iSource, const VELUnicodeString& iTarget,
                                             bool iByContent);

// The name a back-up of the file iName made now takes first: iName.DLC.<now as %Y.%m.%d_%H.%M.%S>.
VEL_BATCH_EXPORT VELUnicodeString PLMBatchBackUpBaseName(const VELUnicodeString& iName);
