// One-file copies through the OS back-end's atomic copy.
#include <atomic>
#include <cerrno>
#include <string>

#include "PLMBatchFailureReason.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"
#include "VELTrace.h"

namespace {

std::atomic<bool> gDurableCopies{false};

// How many numbered names are tried after the plain one before a back-up by a copy is given up.
constexpr int kMostNumberedBackUps = 9999;

// iBase followed by "." and iNumber: the name a back-up takes when iBase and the lower numbers are taken.
VELUnicodeString NumberedBackUpName(const VELUnicodeString& iBase, int iNumber) {
  VELUnicodeString suffix;
  suffix.ConvertNumToString(iNumber, "%d");
  return iBase + "." + suffix;
}

// The ways a copy takes its target name.
enum class Taking { Replace, NewName, BackingUp };

// "<dir>\<name>", as the copy names its files.
std::string PathIn(const VELUnicodeString& iDir, const std::string& iName) {
  std::string path = iDir.ToUtf8();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + iName;
}

// Refuses a name that is not one plain component, and a target name under the prefix of temporary files.
HRESULT CheckNames(const std::string& iSrcName, const std::string& iDstName) {
  if (!velos::IsSafeComponent(iSrcName) || !velos::IsSafeComponent(iDstName)) {
    const std::string& bad = velos::IsSafeComponent(iSrcName) ? iDstName : iSrcName;
    PLMBatchRecordFailure("\"" + bad +
                          "\" is not one file name (empty, \".\", \"..\", a separator or too long)");
    return E_INVALIDARG;
  }
  if (iDstName.rfind(velos::TempPrefix(), 0) == 0) {
    // A file written under the reserved prefix would be taken for a killed copy's leftover and removed.
    PLMBatchRecordFailure("\"" + iDstName + "\" begins with " + velos::TempPrefix() +
                          ", which is reserved for the temporary files of copies");
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT Copy(const char* iOperation, const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName,
             const VELUnicodeString& iDstDir, const VELUnicodeString& iDstName, Taking iTaking,
             const VELUnicodeString& iBackUpName = VELUnicodeString(),
             VELUnicodeString* oBackUpName = nullptr) {
  const std::string srcName = iSrcName.ToUtf8();
  const std::string dstName = iDstName.ToUtf8();
  HRESULT result = CheckNames(srcName, dstName);
  if (SUCCEEDED(result) && iTaking == Taking::BackingUp) result = CheckNames(srcName, iBackUpName.ToUtf8());
  if (SUCCEEDED(result)) {
    velos::CopyOptions options;
    options.durable = gDurableCopies.load();
    options.noReplace = iTaking == Taking::NewName;
    std::string keptAs;
    const velos::Status status =
        iTaking == Taking::BackingUp
            ? velos::CopyFileBackingUp(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(), dstName,
                                       iBackUpName.ToUtf8(), keptAs, options)
            : velos::CopyFile(iSrcDir.ToUtf8(), srcName, iDstDir.ToUtf8(), dstName, options);
    if (oBackUpName != nullptr) *oBackUpName = VELUnicodeString(keptAs);
    if (!keptAs.empty()) PLMBatchRecordBackUp(PathIn(iDstDir, keptAs));
    if (status.ok()) return S_OK;
    PLMBatchRecordFailure(status.message);
    result = status.code == EEXIST && iTaking == Taking::NewName ? E_FILE_EXISTS : E_FAIL;
  }
  if (BatchTrace.IsActive()) BatchTraceWarning("%s-%s", iOperation, PLMBatchLastFailure().c_str());
  return result;
}

}  // namespace

HRESULT PLMBatchInfraServices::CopyOneFileToDir(const VELUnicodeString& iSrcDir,
                                                const VELUnicodeString& iSrcName,
                                                const VELUnicodeString& iDstDir,
                                                const VELUnicodeString& iDstName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToDir", iSrcDir, iSrcName, iDstDir, iDstName,
              Taking::Replace);
}

HRESULT PLMBatchInfraServices::CopyOneFileToNewName(const VELUnicodeString& iSrcDir,
                                                    const VELUnicodeString& iSrcName,
                                                    const VELUnicodeString& iDstDir,
                                                    const VELUnicodeString& iDstName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToNewName", iSrcDir, iSrcName, iDstDir, iDstName,
              Taking::NewName);
}

HRESULT PLMBatchInfraServices::CopyOneFileToDirBackingUp(
    const VELUnicodeString& iSrcDir, const VELUnicodeString& iSrcName, const VELUnicodeString& iDstDir,
    const VELUnicodeString& iDstName, const VELUnicodeString& iBackUpName, VELUnicodeString& oBackUpName) {
  return Copy("PLMBatchInfraServices:CopyOneFileToDirBackingUp", iSrcDir, iSrcName, iDstDir, iDstName,
              Taking::BackingUp, iBackUpName, &oBackUpName);
}

HRESULT PLMBatchInfraServices::CopyOneFileToBackUp(const VELUnicodeString& iDirectory,
                                                   const VELUnicodeString& iName,
                                                   const VELUnicodeString& iBackUpName,
                                                   VELUnicodeString& oBackUpName) {
  oBackUpName = iBackUpName;
  HRESULT result = CopyOneFileToNewName(iDirectory, iName, iDirectory, oBackUpName);
  // The copy refuses a taken name without changing it; any other refusal ends the attempts.
  for (int number = 1; result == E_FILE_EXISTS && number <= kMostNumberedBackUps; ++number) {
    oBackUpName = NumberedBackUpName(iBackUpName, number);
    result = CopyOneFileToNewName(iDirectory, iName, iDirectory, oBackUpName);
  }
  if (SUCCEEDED(result)) PLMBatchRecordBackUp(PathIn(iDirectory, oBackUpName.ToUtf8()));
  return result;
}

VELUnicodeString PLMBatchInfraServices::FreeBackUpName(const VELUnicodeString& iDirectory,
                                                       const VELUnicodeString& iBackUpName) {
  // Something (a file, a folder or a link) bears the name.
  const auto taken = [&](const VELUnicodeString& iName) {
    velos::EntryInfo info;
    return velos::GetEntryInfo(PathIn(iDirectory, iName.ToUtf8()), info, velos::AccessChecks::None).ok() &&
           info.kind != velos::EntryKind::None;
  };
  VELUnicodeString name = iBackUpName;
  for (int number = 1; number <= kMostNumberedBackUps && taken(name); ++number) {
    name = NumberedBackUpName(iBackUpName, number);
  }
  return name;
}

void PLMBatchInfraServices::SetDurableCopies(bool iDurable) {
  gDurableCopies.store(iDurable);
}
