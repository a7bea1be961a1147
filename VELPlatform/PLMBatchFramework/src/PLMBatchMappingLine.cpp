/*
 * Builds, splits and checks lines of the form "IN=a OUT=b RES=c". Splitting is lenient: it reports
 * no fault and gives an empty OUT or RES when the separator is absent. The check is strict about
 * keys, order and repeats, then uses the split to find empty values, so both agree on where a
 * value ends.
 */
#include "PLMBatchMappingLine.h"

namespace {

const VELUnicodeString kInKey("IN=");
const VELUnicodeString kOutSeparator(" OUT=");
const VELUnicodeString kResSeparator(" RES=");
// Both lengths must follow the key texts above, since the split uses them to step over the keys.
constexpr int kKeyLength = 3;        // "IN="
constexpr int kSeparatorLength = 5;  // " OUT=" and " RES="

}  // namespace

VELUnicodeString PLMBatchBuildMappingLine(const VELUnicodeString& iIn, const VELUnicodeString& iOut,
                                          const VELUnicodeString& iRes) {
  return kInKey + iIn + kOutSeparator + iOut + kResSeparator + iRes;
}

void PLMBatchSplitMappingLine(const VELUnicodeString& iLine, VELUnicodeString& oIn, VELUnicodeString& oOut,
                              VELUnicodeString& oRes) {
  const int length = iLine.GetLengthInChar();
  const int outAt = iLine.SearchSubString(kOutSeparator, 0, 1);
  const int resAt = iLine.SearchSubString(kResSeparator, 0, 1);
  // For a line in the usual order this is IN up to " OUT=", OUT up to " RES=" and RES to the end.
  const auto valueEnd = [&](int iFrom) {
    // A value ends at the nearest separator at or after its start, or at the end of the line. This
    // also holds when RES stands before OUT.
    int end = length;
    if (outAt >= iFrom && outAt < end) end = outAt;
    if (resAt >= iFrom && resAt < end) end = resAt;
    return end;
  };
  // In "IN=C:\a OUT=D:\b RES=ok" the separators are at 7 and 16 and the length is 23. IN takes 7 -
  // 3 = 4 characters from 3, OUT takes 16 - 7 - 5 = 4 from 12, and RES takes 23 - 16 - 5 = 2 from
  // 21.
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

// Returns the first fault met, so the order of the tests decides what a line with several faults
// reports.
PLMBatchMappingLineFault PLMBatchCheckMappingLine(const VELUnicodeString& iLine) {
  using Fault = PLMBatchMappingLineFault;
  const std::u16string& text = iLine.Utf16();
  if (text.compare(0, kKeyLength, kInKey.Utf16()) != 0) return Fault::NoInKey;
  const std::size_t outAt = text.find(kOutSeparator.Utf16());
  const std::size_t resAt = text.find(kResSeparator.Utf16());
  if (outAt == std::u16string::npos) return Fault::NoOut;
  if (resAt == std::u16string::npos) return Fault::NoRes;
  if (resAt < outAt) return Fault::OutOfOrder;
  // Starting one past the first match finds only a second occurrence.
  if (text.find(kOutSeparator.Utf16(), outAt + 1) != std::u16string::npos ||
      text.find(kResSeparator.Utf16(), resAt + 1) != std::u16string::npos)
    return Fault::Repeated;
  VELUnicodeString in, out, res;
  PLMBatchSplitMappingLine(iLine, in, out, res);
  if (out.IsEmpty()) return Fault::EmptyOut;
  if (res.IsEmpty()) return Fault::EmptyRes;
  return Fault::None;
}
