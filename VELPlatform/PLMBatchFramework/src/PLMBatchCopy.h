// One copy through the OS back-end, with what it did: its code, the system's reason of a failure and the
// back-up name it gave, for the framework's services and the copy of a planned save.
#pragma once

#include <string>
#include <vector>

#include "VELOS.h"
#include "VELTypes.h"
#include "VELUnicodeString.h"

// The ways a copy takes its target name.
enum class PLMBatchTaking { Replace, NewName, BackingUp };

struct PLMBatchCopyOutcome {
  HRESULT result = S_OK;  // S_OK, E_FILE_EXISTS (a new name found taken), E_INVALIDARG or E_FAIL
  std::string reason;     // why it failed, as the system said it
  std::string keptAs;     // the back-up name given to what was replaced (BackingUp), empty when nothing was
  // (BackingUp) the back-up names given after it to entries that took the name while the copy took it; the
  // last name given holds what the copy replaced
  std::vector<std::string> newcomersKept;
  velos::CopiedFile copied;  // what the copy left at the target (when it succeeded)
};

PLMBatchCopyOutcome PLMBatchCopy(const char* iOperation, const VELUnicodeString& iSrcDir,
                                 const VELUnicodeString& iSrcName, const VELUnicodeString& iDstDir,
                                 const VELUnicodeString& iDstName, PLMBatchTaking iTaking,
                                 const VELUnicodeString& iBackUpName = VELUnicodeString());

// A back-up by a copy of iName in iDirectory under iBackUpName, or the first free of iBackUpName.1, .2, ...:
// oBackUpName is the name written, or on failure the last tried.
PLMBatchCopyOutcome PLMBatchCopyToBackUp(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                                         const VELUnicodeString& iBackUpName, VELUnicodeString& oBackUpName);

// "<dir>\<name>", as the copy names its files.
std::string PLMBatchPathIn(const VELUnicodeString& iDir, const std::string& iName);
