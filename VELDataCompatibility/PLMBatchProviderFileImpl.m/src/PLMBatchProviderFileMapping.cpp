// The directory mapping: the lines "IN=<source> OUT=<target> RES=<value>", the list the host hands over,
// the lookup of a document's receiving directory and the level-by-level creation of a target directory.
#include "PLMBatchInfraServices.h"
#include "PLMBatchMappingLine.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileMappingLines.h"
#include "VELPath.h"
#include "VELToken.h"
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

  VELUnicodeString directory, file;
  VELSplitPath(&iPath, &directory, &file);

  // The last line for the document's own directory wins; with "KeepFileTree" a line whose target cannot be
  // created gives way to the next earlier one. Parent directories never match.
  const bool createTarget = _keepFileTree.Compare("Yes") == 2;
  const VELListValVELUnicodeString& lines = _directoryMapping;  // read only: the list keeps its indexes
  if (!BatchTrace.IsActive()) {
    // The same lines in the same order, found through the index instead of splitting every line.
    const plmbatchfile::MappingIndex& index = lines.GetIndex<plmbatchfile::MappingIndex>();
    if (const std::vector<int>* matching = index.LinesOf(directory)) {
      for (auto position = matching->rbegin(); position != matching->rend(); ++position) {
        VELUnicodeString out = index.OutOf(*position);
        if (createTarget && CreateDirectoryRecursive(out) != 1) continue;
        return out;
      }
    }
    return VELUnicodeString();
  }
  for (int index = lines.Size(); index >= 1; --index) {
    VELUnicodeString in, out, res;
    SplitMappingDirInfo(lines[index], in, out, res);
    if (directory.Compare(in) != 2) continue;
    if (createTarget && CreateDirectoryRecursive(out) != 1) continue;
    if (BatchTrace.IsActive()) BatchTraceLeave("File:getAndCreateTargetDir -> <%s>", out.ConvertToChar());
    return out;
  }
  if (BatchTrace.IsActive()) BatchTraceLeave("File:getAndCreateTargetDir no Mapping defined");
  return VELUnicodeString();
}

int PLMBatchProviderFileAdapter::CreateDirectoryRecursive(VELUnicodeString& iPath) {
  if (iPath.IsEmpty() != 0) return 0;

  // The tokenizer skips empty parts, so the backslashes that open a root-relative or UNC path are kept
  // here: the levels are created where the path names them, not under the current directory.
  const std::u16string& text = iPath.Utf16();
  const std::size_t firstPart = text.find_first_not_of(u'\\');
  VELUnicodeString accumulated(text.substr(0, firstPart == std::u16string::npos ? text.size() : firstPart));

  const VELUnicodeString separator("\\");
  VELToken tokens(iPath, 0);
  VELUnicodeString first = tokens.GetNextToken(separator, nullptr);
  VELUnicodeString second = tokens.GetNextToken(separator, nullptr);
  // The drive and the first directory under it are taken to exist. A path of fewer than two parts names
  // nothing below them, so there is nothing to create.
  accumulated.Append(first);
  if (second.IsEmpty() != 0) return 1;
  accumulated.Append(separator).Append(second);

  int outcome = 1;
  for (VELUnicodeString part = tokens.GetNextToken(separator, nullptr); part.IsEmpty() == 0;
       part = tokens.GetNextToken(separator, nullptr)) {
    accumulated.Append(separator).Append(part);
    if (PLMBatchInfraServices::CheckIfDirectory(accumulated) != 0) {
      // A failed level does not stop the loop: the answer is the outcome of the last creation tried.
      outcome = VELCreateDirectory(accumulated.ConvertToChar()) == 0 ? 1 : 0;
    }
  }
  return outcome;
}
