// Infrastructure services of the batch framework: value encodings, variables, extensions and the disk.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELListValVELUnicodeString.h"
#include "VELTypes.h"
#include "VELUnicodeString.h"

class VEL_BATCH_EXPORT PLMBatchInfraServices {
 public:
  // The five XML entities: & < > " ' become &amp; &lt; &gt; &quot; &apos;. Decoding undoes encoding for
  // every string and leaves any other text (an unknown or unterminated entity) as it is. In place; S_OK.
  static HRESULT EncodeValueforXML(VELUnicodeString& ioText);
  static HRESULT DecodeValueFromXML(VELUnicodeString& ioText);

  // In place: ${NAME} becomes the current batch context's variable NAME (VELBatchContext::GetCurrent),
  // else the process environment's; an unknown or unterminated variable stays as written. S_OK, or S_FALSE
  // when something stayed unresolved.
  static HRESULT ConvertVariablefromString(VELUnicodeString& ioText);

  // The document type of a path by its extension (VELDocumentTypes), "" when unknown.
  static VELUnicodeString GetRealExtension(VELUnicodeString iPath);
  // The extension of the file name of a path, without its dot ("" when none). S_OK, or S_FALSE when empty.
  static HRESULT GetFileExtension(VELUnicodeString iPath, VELUnicodeString& oExtension);
  // The extension of a file name, without its dot ("" when none).
  static VELUnicodeString GetPathFileExtn(VELUnicodeString iName);

  // oState: 0 nothing there or a directory, 1 a file (mode 2: a file that can be written), -1 (mode 2) a
  // file that cannot be written: its owner has no write permission (the read-only attribute of the target
  // platform; so also for root) or the caller lacks write access. Mode 0: any file gives 1. A negative
  // result when the check itself failed (a path that cannot be translated, an I/O error); oState is then 0.
  static HRESULT CheckIfFile(const VELUnicodeString& iPath, int& oState, int iMode, int iReserved);

  // 0 an existing writable directory, 2 an existing directory without write access, 1 anything else.
  static int CheckIfDirectory(const VELUnicodeString& iPath);

  // Copies srcDir\srcName to dstDir\dstName through the OS back-end's atomic copy (see VELOS.h: never a
  // half-written target, the target untouched on failure, onto itself a no-op). E_INVALIDARG for a name
  // that is not one safe file-name component or a target name that begins with the prefix reserved for
  // temporary files (velos::TempPrefix()), E_FAIL for any other failure; the reason goes to the trace.
  static HRESULT CopyOneFileToDir(const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName,
                                  const VELUnicodeString& iDstDir, const VELUnicodeString& iDstName);

  // As CopyOneFileToDir, but takes dstName only if nothing bears it at the final step (a file, a folder or a
  // symbolic link, dangling or not): E_FILE_EXISTS, with nothing changed, when it is taken.
  static HRESULT CopyOneFileToNewName(const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName,
                                      const VELUnicodeString& iDstDir, const VELUnicodeString& iDstName);

  // As CopyOneFileToDir, the entry it replaces being kept beside it under iBackUpName, or the first free of
  // iBackUpName.1, .2, ...: moved there at the moment the copy takes its name, so that the back-up is exactly
  // what was replaced (see velos::CopyFileBackingUp). oBackUpName receives the back-up name given, or stays
  // empty when nothing bore the name (the copy then took it as new). On failure nothing is replaced.
  static HRESULT CopyOneFileToDirBackingUp(const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName,
                                           const VELUnicodeString& iDstDir, const VELUnicodeString& iDstName,
                                           const VELUnicodeString& iBackUpName,
                                           VELUnicodeString& oBackUpName);

  // A back-up by a copy, for a file that stays as it is: iName of iDirectory copied to iBackUpName in the
  // same directory, or, when that name is taken, to the first free of iBackUpName.1, .2, ... Nothing that
  // exists is changed. oBackUpName receives the name written, or on failure the last name tried.
  static HRESULT CopyOneFileToBackUp(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                                     const VELUnicodeString& iBackUpName, VELUnicodeString& oBackUpName);

  // Durable copies: each copy is synced before it takes its name (the host syncs the names when its saves
  // are done, through velos::SyncDirectories). Off by default.
  static void SetDurableCopies(bool iDurable);

  // The reason of the last failed disk operation of this thread ("" when none).
  static VELUnicodeString GetLastFailureReason();
};
