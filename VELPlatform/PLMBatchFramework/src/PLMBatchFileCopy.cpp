// One-file copies through the OS back-end's atomic copy.
#include <atomic>
#include <cerrno>
#include <string>

#include "PLMBatchCopy.h"
#include "PLMBatchFailureReason.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"
#include "VELTrace.h"

namespace {

// Shared by the copies of all threads, hence atomic. PLMBatchCopy reads it once per copy, so a
// change applies to copies that start later and not to one already running.
std::atomic<bool> gDurableCopies{false};

// How many numbered names are tried after the plain one before a back-up by a copy is given up.
constexpr int kMostNumberedBackUps = 9999;

// iBase followed by "." and iNumber: the name a back-up takes when iBase and the lower numbers are taken.
VELUnicodeString NumberedBackUpName(const VELUnicodeString& iBase, int iNumber) {
  VELUnicodeString suffix;
  // With the base "a.doc.old" and the number 3 the result is "a.doc.old.3".
  suffix.ConvertNumToString(iNumber, "%d");
  return iBase + "." + suffix;
}

// Refuses a name that is not one plain component, and a target name under the prefix of temporary files.
HRESULT CheckNames(const std::string& iSrcName, const std::string& iDstName, std::string& oReason) {
  if (!velos::IsSafeComponent(iSrcName) || !velos::IsSafeComponent(iDstName)) {
    // If the source name passes, the target must be the bad one. When both are bad, the source is
    // the one reported.
    const std::string& bad = velos::IsSafeComponent(iSrcName) ? iDstName : iSrcName;
    oReason = "\"" + bad + "\" is not one file name (empty, \".\", \"..\", a separator or too long)";
    return E_INVALIDARG;
  }
  // Searching backwards from position 0 can match only at the start, so this is a "begins with"
  // test. Only the target is tested, because only the target is written.
  if (iDstName.rfind(velos::TempPrefix(), 0) == 0) {
    // A file written under the reserved prefix would be taken for a killed copy's leftover and removed.
    oReason = "\"" + iDstName + "\" begins with " + velos::TempPrefix() +
              ", which is reserved for the temporary files of copies";
    return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace

// "C:\data" and "a.doc" give "C:\data\a.doc". A directory that already ends in a backslash, such
// as "C:\", gets no second one, and an empty directory gives the bare name.
std::string PLMBatchPathIn(const VELUnicodeString& iDir, const std::string& iName) {
  std::string path = iDir.ToUtf8();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + iName;
}

// The other copy services here end in this function. Names are checked before the disk is touched,
// then one back-end call does the copy. Each failure, a refused name included, is recorded as this
// thread's last failure and traced. A success returns early and does not clear an earlier reason,
// so the recorded reason means something only after a failing result.
PLMBatchCopyOutcome PLMBatchCopy(const char* iOperation, const VELUnicodeString& iSrcDir,
                                 const VELUnicodeString& iSrcName, const VELUnicodeString& iDstDir,
                                 const VELUnicodeString& iDstName, PLMBatchTaking iTaking,
                                 const VELUnicodeString& iBackUpName) {
  PLMBatchCopyOutcome outcome;
  const std::string srcName = iSrcName.ToUtf8();
  const std::string dstName = iDstName.ToUtf8();
  outcome.result = CheckNames(srcName, dstName, outcome.reason);
  // The back-up name is also written in the target directory, so it must obey the rules of a
  // target name. The source has already passed, so only the back-up name can fail here.
  if (SUCCEEDED(outcome.result) && iTaking == PLMBatchTaking::BackingUp)
    outcome.result = CheckNames(srcName, iBackUpName.ToUtf8(), outcome.reason);
  if (SUCCEEDED(outcome.result)) {
    velos::CopyOptions options;
    options.durable = gDurableCopies.load();
    // The refusal of a taken name is left to the copy itself. Looking first and copying afterwards
    // would let another process take the name in between.
    options.noReplace = iTaking == PLMBatchTaking::NewName;
    // The back-end fills these two fields of the outcome directly, so outcome must outlive the
    // call.
    options.copied = &outcome.copied;
    options.newcomersKept = &outcome.newcomersKept;
    const velos::Status status =
        iTaking == PLMBatchTaking::BackingUp
            ? velos::CopyFileBackingUp(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(), dstName,
                                       iBackUpName.ToUtf8(), outcome.keptAs, options)
            : velos::CopyFile(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(), dstName, options);
    if (status.ok()) return outcome;
    outcome.reason = status.message;
    // Only a copy to a new name reports "taken" as a code of its own, which callers use to try
    // another name or plan again. The same system error in the other modes is a plain failure.
    outcome.result = status.code == EEXIST && iTaking == PLMBatchTaking::NewName ? E_FILE_EXISTS : E_FAIL;
  }
  PLMBatchRecordFailure(outcome.reason);
  if (BatchTrace.IsActive()) BatchTraceWarning("%s-%s", iOperation, outcome.reason.c_str());
  return outcome;
}

HRESULT PLMBatchInfraServices::CopyOneFileToDir(const VELUnicodeString& iSrcDir,
                                                const VELUnicodeString& iSrcName,
                                                const VELUnicodeString& iDstDir,
                                                const VELUnicodeString& iDstName) {
  return PLMBatchCopy("PLMBatchInfraServices:CopyOneFileToDir", iSrcDir, iSrcName, iDstDir, iDstName,
                      PLMBatchTaking::Replace)
      .result;
}

HRESULT PLMBatchInfraServices::CopyOneFileToNewName(const VELUnicodeString& iSrcDir,
                                                    const VELUnicodeString& iSrcName,
                                                    const VELUnicodeString& iDstDir,
                                                    const VELUnicodeString& iDstName) {
  return PLMBatchCopy("PLMBatchInfraServices:CopyOneFileToNewName", iSrcDir, iSrcName, iDstDir, iDstName,
                      PLMBatchTaking::NewName)
      .result;
}

HRESULT PLMBatchInfraServices::CopyOneFileToDirBackingUp(
    const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName, const VELUnicodeString& iDstDir,
    const VELUnicodeString& iDstName, const VELUnicodeString& iBackUpName, VELUnicodeString& oBackUpName) {
  const PLMBatchCopyOutcome outcome =
      PLMBatchCopy("PLMBatchInfraServices:CopyOneFileToDirBackingUp", iSrcDir, iSrcName, iDstDir, iDstName,
                   PLMBatchTaking::BackingUp, iBackUpName);
  // Set before the result is looked at: a copy that failed may already have moved the old file to
  // its back-up name, and the caller has to learn that name. It is empty when nothing was kept.
  oBackUpName = VELUnicodeString(outcome.keptAs);
  return outcome.result;
}

HRESULT PLMBatchInfraServices::CopyOneFileToBackUp(const VELUnicodeString& iDirectory,
                                                   const VELUnicodeString& iName,
                                                   const VELUnicodeString& iBackUpName,
                                                   VELUnicodeString& oBackUpName) {
  return PLMBatchCopyToBackUp(iDirectory, iName, iBackUpName, oBackUpName).result;
}

// Source and target directory are the same, so the back-up lies beside its original. Names are
// claimed by the copy itself: if "a.old" and "a.old.1" are taken, the third call writes "a.old.2".
// With the plain name and all 9999 numbers taken, the result is E_FILE_EXISTS.
PLMBatchCopyOutcome PLMBatchCopyToBackUp(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                                         const VELUnicodeString& iBackUpName, VELUnicodeString& oBackUpName) {
  const char* operation = "PLMBatchInfraServices:CopyOneFileToBackUp";
  oBackUpName = iBackUpName;
  PLMBatchCopyOutcome outcome =
      PLMBatchCopy(operation, iDirectory, iName, iDirectory, oBackUpName, PLMBatchTaking::NewName);
  // The copy refuses a taken name without changing it; any other refusal ends the attempts.
  for (int number = 1; outcome.result == E_FILE_EXISTS && number <= kMostNumberedBackUps; ++number) {
    // Built from iBackUpName each time, not from the last name tried, which would give "a.old.1.2"
    // instead of "a.old.2".
    oBackUpName = NumberedBackUpName(iBackUpName, number);
    outcome = PLMBatchCopy(operation, iDirectory, iName, iDirectory, oBackUpName, PLMBatchTaking::NewName);
  }
  return outcome;
}

void PLMBatchInfraServices::SetDurableCopies(bool iDurable) {
  gDurableCopies.store(iDurable);
}
