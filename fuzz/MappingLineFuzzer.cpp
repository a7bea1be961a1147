// The directory-mapping lines of the File provider: splitting any line gives three values without
// crashing; building a line from three values and splitting it gives them back whenever IN and OUT hold
// neither separator (RES may hold anything).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "PLMBatchProviderFileAdapter.h"

namespace {

bool HoldsSeparator(const VELUnicodeString& iValue) {
  return iValue.SearchSubString(" OUT=", 0, 1) >= 0 || iValue.SearchSubString(" RES=", 0, 1) >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  static PLMBatchProviderFileAdapter* const provider = new PLMBatchProviderFileAdapter;
  const std::vector<std::string> fields = fuzzcheck::Fields(iData, iSize, 3);
  const VELUnicodeString in(fields[0]), out(fields[1]), res(fields[2]);

  VELUnicodeString whole(std::string_view(reinterpret_cast<const char*>(iData), iSize)), a, b, c;
  provider->SplitMappingDirInfo(whole, a, b, c);
  fuzzcheck::Check(a.GetLengthInChar() + b.GetLengthInChar() + c.GetLengthInChar() <= whole.GetLengthInChar(),
                   "the values are parts of the line");

  const VELUnicodeString line = provider->BuildMappingDirInfo(in, out, res);
  VELUnicodeString inBack, outBack, resBack;
  provider->SplitMappingDirInfo(line, inBack, outBack, resBack);
  if (!HoldsSeparator(in) && !HoldsSeparator(out)) {
    fuzzcheck::Check(inBack == in && outBack == out && resBack == res, "split gives back what was built");
  }
  return 0;
}
