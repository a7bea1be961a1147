// The batch-file reader on any text: it answers true, or false with a message that names the file; it
// never crashes, hangs or reads outside its input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BatchFile.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  const std::string text(reinterpret_cast<const char*>(iData), iSize);
  plmbatch::BatchFile batch;
  std::string error;
  if (plmbatch::ParseBatchText(text, "fuzz.xml", "/fuzz", batch, error)) {
    fuzzcheck::Check(error.empty(), "an accepted file has no error");
    for (const plmbatch::DriveEntry& drive : batch.drives)
      fuzzcheck::Check(drive.letter >= 'A' && drive.letter <= 'Z', "a drive letter is A-Z");
  } else {
    fuzzcheck::Check(error.rfind("fuzz.xml", 0) == 0, "a refusal names the file");
    fuzzcheck::Check(error.size() > std::string("fuzz.xml:").size(), "a refusal says what is wrong");
  }
  return 0;
}
