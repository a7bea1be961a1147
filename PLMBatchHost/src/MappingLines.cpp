/*
 * Turns what a batch file says about mappings into lines in the provider's form. A written line is
 * checked, split, has its IN and OUT converted as paths, and is then built again from the
 * converted values, while a tree becomes one line for each folder found by walking the disk from
 * its IN. Both ways end in the same line builder and shorten a drive root in IN the same way. The
 * remaining functions look at, make or shorten OUT folders. No state is kept between calls.
 */
#include "MappingLines.h"

#include <cerrno>

#include "HostPaths.h"
#include "HostText.h"
#include "PLMBatchMappingLine.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

// The catalog key of the text that tells the fault.
const char* FaultKey(PLMBatchMappingLineFault iFault) {
  switch (iFault) {
    case PLMBatchMappingLineFault::NoInKey:
      return "Mapping.NoInKey";
    case PLMBatchMappingLineFault::NoOut:
      return "Mapping.NoOut";
    case PLMBatchMappingLineFault::NoRes:
      return "Mapping.NoRes";
    case PLMBatchMappingLineFault::OutOfOrder:
      return "Mapping.OutOfOrder";
    case PLMBatchMappingLineFault::Repeated:
      return "Mapping.Repeated";
    case PLMBatchMappingLineFault::EmptyOut:
      return "Mapping.EmptyOut";
    case PLMBatchMappingLineFault::EmptyRes:
      return "Mapping.EmptyRes";
    case PLMBatchMappingLineFault::None:
      break;
  }
  return "";
}

// An IN folder as the provider compares it with a document's folder: a drive's root is "C:", as the folder of
// "C:\a.model" is split, not the canonical "C:\".
std::string AsSplitFolder(const std::string& iFolder) {
  return iFolder.size() == 3 && iFolder[1] == ':' && iFolder[2] == '\\' ? iFolder.substr(0, 2) : iFolder;
}

// iFolder must not be empty, since its last character is read. The test keeps a root from getting
// two backslashes: "C:\" and "a" give "C:\a", "D:\out" and "a" give "D:\out\a".
std::string Join(const std::string& iFolder, const std::string& iName) {
  return iFolder.back() == '\\' ? iFolder + iName : iFolder + "\\" + iName;
}

// Adds the folder's own line before those of its subfolders, so a parent precedes its children in
// oLines. IN and OUT grow by the same name at each level, while RES is handed down unchanged. Only
// the text of the line takes the split form of a root: listing and joining go on with iIn as it
// came.
void AddTree(const std::string& iIn, const std::string& iOut, const std::string& iRes,
             std::vector<std::string>& oLines) {
  oLines.push_back(PLMBatchBuildMappingLine(VELUnicodeString(AsSplitFolder(iIn)), VELUnicodeString(iOut),
                                            VELUnicodeString(iRes))
                       .ToUtf8());
  std::vector<velos::DirectoryEntry> entries;
  if (!velos::ListDirectory(iIn, entries).ok()) return;  // a folder under the tree that cannot be listed
  // Passing over links also keeps a link that points back up the tree from making the recursion
  // endless.
  for (const velos::DirectoryEntry& entry : entries)
    if (entry.kind == velos::EntryKind::Directory && !entry.link && entry.translatable)
      AddTree(Join(iIn, entry.name), Join(iOut, entry.name), iRes, oLines);
}

}  // namespace

void SplitLine(const std::string& iLine, std::string& oIn, std::string& oOut, std::string& oRes) {
  VELUnicodeString in, out, res;
  PLMBatchSplitMappingLine(VELUnicodeString(iLine), in, out, res);
  oIn = in.ToUtf8();
  oOut = out.ToUtf8();
  oRes = res.ToUtf8();
}

bool ToProviderMappingLine(const std::string& iWritten, const std::string& iBatchFolder, MappingLine& oLine,
                           std::string& oError) {
  // A line with an empty RES still matches its documents: only what the provider would misread is refused.
  const PLMBatchMappingLineFault fault = PLMBatchCheckMappingLine(VELUnicodeString(iWritten));
  if (fault != PLMBatchMappingLineFault::None && fault != PLMBatchMappingLineFault::EmptyRes) {
    oError = HostText("Mapping.Bad", {iWritten, HostText(FaultKey(fault))});
    return false;
  }
  std::string in, out, res, why;
  SplitLine(iWritten, in, out, res);
  // Set before the test below, because an empty IN skips the conversion that would otherwise fill
  // it.
  oLine.in = in;  // an empty IN stays empty
  if (!in.empty() && !ToProviderPath(in, iBatchFolder, oLine.in, why)) {
    oError = HostText("Mapping.InUnusable", {in, why});
    return false;
  }
  // Only IN is shortened, as it is the side compared with a document's folder; an OUT of "C:\"
  // stays as converted.
  oLine.in = AsSplitFolder(oLine.in);
  if (!ToProviderPath(out, iBatchFolder, oLine.out, why)) {
    oError = HostText("Mapping.OutUnusable", {out, why});
    return false;
  }
  // RES goes in as it was split, without a path conversion.
  oLine.line =
      PLMBatchBuildMappingLine(VELUnicodeString(oLine.in), VELUnicodeString(oLine.out), VELUnicodeString(res))
          .ToUtf8();
  return true;
}

bool ExpandMappingTree(const MappingTreeEntry& iTree, const std::string& iBatchFolder,
                       std::vector<std::string>& oLines, std::string& oError) {
  std::string in, out, why;
  // The second conversion runs only when the first succeeds, so why holds the reason of the one
  // that failed.
  if (!ToProviderPath(iTree.in, iBatchFolder, in, why) ||
      !ToProviderPath(iTree.out, iBatchFolder, out, why)) {
    oError = HostText("Mapping.TreeUnusable", {why});
    return false;
  }
  velos::EntryInfo info;
  velos::Status status = velos::GetEntryInfo(in, info, velos::AccessChecks::None);
  // A lookup can succeed and still find nothing (kind None) or something that is no folder. Both
  // are turned into error codes here, so that one branch reports them together with failed
  // lookups.
  if (status.ok() && info.kind != velos::EntryKind::Directory)
    status = {info.kind == velos::EntryKind::None ? ENOENT : ENOTDIR, ""};
  if (!status.ok()) {
    oError = HostText("List.CannotList", {iTree.in, ReasonOf(status, HostText("Why.NoSuchFolder"))});
    return false;
  }
  // Reached only after every check, so a false return leaves oLines as it was; lines are appended
  // to what it already holds.
  AddTree(in, out, iTree.res, oLines);
  return true;
}

bool TreeOutFolder(const MappingTreeEntry& iTree, const std::string& iBatchFolder, std::string& oOut,
                   bool& oExists) {
  std::string why;
  if (!ToProviderPath(iTree.out, iBatchFolder, oOut, why)) return false;
  velos::EntryInfo info;
  // A lookup that fails and a file bearing the name both give false here, while the function still
  // returns true.
  oExists = velos::GetEntryInfo(oOut, info, velos::AccessChecks::None).ok() &&
            info.kind == velos::EntryKind::Directory;
  return true;
}

bool MakeFolderAndParents(const std::string& iFolder, std::string& oError) {
  // Each level from the drive's root down, made where it is missing.
  for (std::size_t at = iFolder.find('\\', 3);; at = iFolder.find('\\', at + 1)) {
    const std::string level = iFolder.substr(0, at);
    velos::EntryInfo info;
    if (!velos::GetEntryInfo(level, info, velos::AccessChecks::None).ok() ||
        info.kind != velos::EntryKind::Directory) {
      // Also tried when something other than a folder bears the name. On a failure the levels made
      // before it stay.
      const velos::Status made = velos::MakeDirectory(level);
      if (!made.ok()) {
        oError = made.message;
        return false;
      }
    }
    if (at == std::string::npos) return true;
  }
}

// "C:\a\b\c" has its backslashes at 2, 4 and 6 and gives "C:\a"; a path with fewer than two
// backslashes comes back whole.
std::string FirstTwoLevels(const std::string& iFolder) {
  const std::size_t first = iFolder.find('\\');
  if (first == std::string::npos) return iFolder;
  const std::size_t second = iFolder.find('\\', first + 1);
  return second == std::string::npos ? iFolder : iFolder.substr(0, second);
}

}  // namespace plmbatch
