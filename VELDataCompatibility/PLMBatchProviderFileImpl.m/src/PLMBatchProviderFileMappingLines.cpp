#include "PLMBatchProviderFileMappingLines.h"

namespace plmbatchfile {
namespace {

const VELUnicodeString kOutSeparator(" OUT=");
const VELUnicodeString kResSeparator(" RES=");
constexpr int kKeyLength = 3;        // "IN="
constexpr int kSeparatorLength = 5;  // " OUT=" and " RES="

}  // namespace

void SplitMappingLine(const VELUnicodeString& iLine, VELUnicodeString& oIn, VELUnicodeString& oOut,
                      VELUnicodeString& oRes) {
  const int length = iLine.GetLengthInChar();
  const int outAt = iLine.SearchSubString(kOutSeparator, 0, 1);
  const int resAt = iLine.SearchSubString(kResSeparator, 0, 1);
  // For a line in the usual order this is IN up to " OUT=", OUT up to " RES=" and RES to the end.
  const auto valueEnd = [&](int iFrom) {
    int end = length;
    if (outAt >= iFrom && outAt < end) end = outAt;
    if (resAt >= iFrom && resAt < end) end = resAt;
    return end;
  };
  oIn = iLine.SubString(kKeyLength, valueEnd(0) - kKeyLength);
  oOut = VELUnicodeString();
  if (outAt >= 0)
    oOut = iLine.SubString(outAt + kSeparatorLength,
                           valueEnd(outAt + kSeparatorLength) - outAt - kSeparatorLength);
  oRes = VELUnicodeString();
  if (resAt >= 0)
    oRes = iLine.SubString(resAt + kSeparatorLength,
                           valueEnd(resAt + kSeparatorLength) - resAt - kSeparatorLength);
}

MappingIndex::MappingIndex(const VELListValVELUnicodeString& iLines) {
  _outs.reserve(static_cast<std::size_t>(iLines.Size()));
  for (int i = 1; i <= iLines.Size(); ++i) OnAppend(iLines[i], i);
}

void MappingIndex::OnAppend(const VELUnicodeString& iLine, int iPosition) {
  VELUnicodeString in, out, res;
  SplitMappingLine(iLine, in, out, res);
  _outs.push_back(out);
  _linesByIn[in.Utf16()].push_back(iPosition);
}

const std::vector<int>* MappingIndex::LinesOf(const VELUnicodeString& iDirectory) const {
  const auto found = _linesByIn.find(iDirectory.Utf16());
  return found == _linesByIn.end() ? nullptr : &found->second;
}

}  // namespace plmbatchfile
