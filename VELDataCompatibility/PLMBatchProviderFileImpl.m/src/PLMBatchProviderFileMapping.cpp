// The directory mapping: the lines "IN=<source> OUT=<target> RES=<value>", the list the host hands over,
// the lookup of a document's receiving directory and the level-by-level creation of a target directory.
#include "PLMBatchInfraServices.h"
#include "PLMBatchMappingLine.h"
#include "PLMBatchPlacement.h"
#include "PLMBatchProviderFileAdapter.h"
#include "VELBatchContext.h"
#include "VELTrace.h"

VELUnicodeString PLMBatchProviderFileAdapter::BuildMappingDirInfo(VELUnicodeString iIn, VELUnicodeString iOut,
                                                                  VELUnicodeString iRes) {
  return PLMBatchBuildMappingLine(iIn, iOut, iRes);
}

void PLMBatchProviderFileAdapter::SplitMappingDirInfo(VELUnicodeString iLine, VELUnicodeString& oIn,
                                                      VELUnicodeString& oOut, VELUnicodeString& oRes) {
  if (BatchTrace.IsActive()) BatchTraceEnter("Split Line<%s>", iLine.ConvertToChar());
  PLMBatchSplitMappingLine(iLine, oIn, oOut, oRes);
  if (oOut.IsEmpty() == 0 && oRes.IsEmpty() == 0) {
    if (BatchTrace.IsActive()) BatchTraceLeave("Split OK Line<%s>", iLine.ConvertToChar());
  } else {
    if (BatchTrace.IsActive()) BatchTraceError("Split KO Line<%s>", iLine.ConvertToChar());
  }
}

void PLMBatchProviderFileAdapter::SetOutputMappingDir(const VELListValVELUnicodeString& iList) {
  // The copy comes first: the list handed in may be the mapping itself (GetOutputMappingDir).
  const VELListValVELUnicodeString lines = iList;
  _directoryMapping.RemoveAll(1);
  _directoryMapping = lines;
  for (int i = 1; i <= _directoryMapping.Size(); ++i) {
    PLMBatchInfraServices::DecodeValueFromXML(_directoryMapping[i]);
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:SetOutputMappingDir [%d] = <%s>", i, _directoryMapping[i].ConvertToChar());
    }
  }
}

VELListValVELUnicodeString& PLMBatchProviderFileAdapter::GetOutputMappingDir() {
  return _directoryMapping;
}

VELUnicodeString PLMBatchProviderFileAdapter::GetOutputTargetDir() {
  return _defaultTargetDir;
}

VELUnicodeString PLMBatchProviderFileAdapter::getAndCreateTargetDir(VELUnicodeString& iPath) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File:getAndCreateTargetDir for <%s>", iPath.ConvertToChar());
  if (iPath.IsEmpty() != 0) return VELUnicodeString();

  // The last line for the document's own directory wins; with "KeepFileTree" a line whose target cannot be
  // created gives way to the next earlier one. Parent directories never match.
  const VELListValVELUnicodeString& lines = _directoryMapping;  // read only: the list keeps its indexes
  const PLMBatchPlacement placement =
      PLMBatchPlaceDocument(lines, iPath, _keepFileTree.Compare("Yes") == 2, PLMBatchDiskProbe());
  if (_batchCtxt != nullptr) {
    PLMBatchSaveRecord& record = _batchCtxt->CurrentSave();
    record.placed = true;
    record.mappingLine = placement.line;
    record.fallback = placement.fallback;
    record.foldersMade.insert(record.foldersMade.end(), placement.made.begin(), placement.made.end());
  }
  if (BatchTrace.IsActive()) {
    // The lines as the walk from the last one meets them, down to the chosen one (all when none is).
    for (int index = lines.Size(); index >= (placement.line == 0 ? 1 : placement.line); --index) {
      VELUnicodeString in, out, res;
      SplitMappingDirInfo(lines[index], in, out, res);
    }
    if (placement.line != 0) {
      BatchTraceLeave("File:getAndCreateTargetDir -> <%s>", placement.folder.ConvertToChar());
    } else {
      BatchTraceLeave("File:getAndCreateTargetDir no Mapping defined");
    }
  }
  return placement.folder;
}

int PLMBatchProviderFileAdapter::CreateDirectoryRecursive(VELUnicodeString& iPath) {
  return PLMBatchMakeFolderLevels(iPath, PLMBatchDiskProbe());
}
