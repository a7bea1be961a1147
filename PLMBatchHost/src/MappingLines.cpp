#include "MappingLines.h"

#include <cerrno>

#include "HostPaths.h"
#include "PLMBatchMappingLine.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

const char* FaultText(PLMBatchMappingLineFault iFault) {
  switch (iFault) {
    case PLMBatchMappingLineFault::NoInKey:
      return "does not begin with \"IN=\" (the keys are written in capitals)";
    case PLMBatchMappingLineFault::NoOut:
      return "has no \" OUT=\"";
    case PLMBatchMappingLineFault::NoRes:
      return "has no \" RES=\"";
    case PLMBatchMappingLineFault::OutOfOrder:
      return "has \" RES=\" before \" OUT=\"";
    case PLMBatchMappingLineFault::Repeated:
      return "has \" OUT=\" or \" RES=\" twice";
    case PLMBatchMappingLineFault::EmptyOut:
      return "has an empty OUT folder";
    case PLMBatchMappingLineFault::EmptyRes:
      return "has an empty RES value";
    case PLMBatchMappingLineFault::None:
      break;
  }
  return "";
}

std::string Join(const std::string& iFolder, const std::string& iName) {
  return iFolder.back() == '\\' ? iFolder + iName : iFolder + "\\" + iName;
}

void AddTree(const std::string& iIn, const std::string& iOut, const std::string& iRes,
             std::vector<std::string>& oLines) {
  oLines.push_back(
      PLMBatchBuildMappingLine(VELUnicodeString(iIn), VELUnicodeString(iOut), VELUnicodeString(iRes))
          .ToUtf8());
  std::vector<velos::DirectoryEntry> entries;
  if (!velos::ListDirectory(iIn, entries).ok()) return;  // a folder under the tree that cannot be listed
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
  const PLMBatchMappingLineFault fault = PLMBatchCheckMappingLine(VELUnicodeString(iWritten));
  if (fault != PLMBatchMappingLineFault::None) {
    oError = "the mapping line \"" + iWritten + "\" " + FaultText(fault) +
             ": write it as IN=<folder> OUT=<folder> RES=<value>";
    return false;
  }
  std::string in, out, res, why;
  SplitLine(iWritten, in, out, res);
  oLine.in = in;  // an empty IN stays empty
  if (!in.empty() && !ToProviderPath(in, iBatchFolder, oLine.in, why)) {
    oError = "the IN folder \"" + in + "\" cannot be used: " + why;
    return false;
  }
  if (!ToProviderPath(out, iBatchFolder, oLine.out, why)) {
    oError = "the OUT folder \"" + out + "\" cannot be used: " + why;
    return false;
  }
  oLine.line =
      PLMBatchBuildMappingLine(VELUnicodeString(oLine.in), VELUnicodeString(oLine.out), VELUnicodeString(res))
          .ToUtf8();
  return true;
}

bool ExpandMappingTree(const MappingTreeEntry& iTree, const std::string& iBatchFolder,
                       std::vector<std::string>& oLines, std::string& oError) {
  std::string in, out, why;
  if (!ToProviderPath(iTree.in, iBatchFolder, in, why) ||
      !ToProviderPath(iTree.out, iBatchFolder, out, why)) {
    oError = "a <MappingTree> folder cannot be used: " + why;
    return false;
  }
  velos::EntryInfo info;
  velos::Status status = velos::GetEntryInfo(in, info, velos::AccessChecks::None);
  if (status.ok() && info.kind != velos::EntryKind::Directory)
    status = {info.kind == velos::EntryKind::None ? ENOENT : ENOTDIR, ""};
  if (!status.ok()) {
    oError = "cannot list the folder " + iTree.in + ": " + ReasonOf(status, "no such folder");
    return false;
  }
  AddTree(in, out, iTree.res, oLines);
  return true;
}

}  // namespace plmbatch
