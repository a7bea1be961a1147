// The message numbers of a save, and the one decision that every save takes from what is on disk at the
// output path: write or refuse, whether a present file is replaced, and which back-ups are made and how.
// The provider's own save, its save options and a host that copies the document itself all take it from here.
#pragma once

#include <functional>

#include "PLMBatchFrameworkExport.h"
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
// copy gave.
VEL_BATCH_EXPORT HRESULT PLMBatchCopyAsPlanned(PLMBatchSaveFacts& ioFacts, PLMBatchSavePlan& ioPlan,
                                               const PLMBatchSaveCopy& iCopy,
                                               const std::function<void()>& iReplacing,
                                               VELUnicodeString& oKeptAs);

// The name a back-up of the file iName made now takes first: iName.DLC.<now as %Y.%m.%d_%H.%M.%S>.
VEL_BATCH_EXPORT VELUnicodeString PLMBatchBackUpBaseName(const VELUnicodeString& iName);
