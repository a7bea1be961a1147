// The renaming rules of the File provider on any tags and name: no crash, no read outside a string; a
// well-formed name and texts give a well-formed name (no surrogate pair split); the extension part of the
// name is put back unchanged; the result is bounded by the inputs and the longest column.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchProviderFileAdapter.h"
#include "PLMBatchProviderFileTestAccess.h"

namespace {

void SetTag(PLMBatchProviderFileAdapter& ioProvider, const char* iTag, const std::string& iValue) {
  VELListValVELUnicodeString values;
  values.Append(VELUnicodeString(std::string_view(iValue)));
  ioProvider.SetParameterValue(VELUnicodeString(iTag), values, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  if (iSize == 0) return 0;
  static PLMBatchProviderFileAdapter* const provider = new PLMBatchProviderFileAdapter;
  // The first byte chooses the switches, the rest gives the name and the texts, one per line.
  const std::uint8_t switches = iData[0];
  const std::vector<std::string> fields = fuzzcheck::Fields(iData + 1, iSize - 1, 4);
  const char* scopes[] = {"Yes", "ifExist", "No", "yes"};
  const char* modes[] = {"Insert", "Substitute", "None", "insert"};
  SetTag(*provider, "Rename_scope", scopes[switches & 3]);
  SetTag(*provider, "Append_string_status", (switches & 4) ? "Yes" : "No");
  SetTag(*provider, "Insert_Mode", modes[(switches >> 3) & 3]);
  SetTag(*provider, "Append_string", fields[1]);
  SetTag(*provider, "Insert_string", fields[2]);
  SetTag(*provider, "Insert_fromcolumn", fields[3]);

  const VELUnicodeString name(fields[0]);
  const VELUnicodeString result = PLMBatchProviderFileAdapterTestAccess::GetNewName(*provider, name);

  const VELUnicodeString append(fields[1]), insert(fields[2]);
  fuzzcheck::Check(fuzzcheck::IsWellFormed(result.Utf16()), "a well-formed name stays well-formed");
  const int bound = name.GetLengthInChar() + append.GetLengthInChar() + insert.GetLengthInChar() + 32768 + 1;
  fuzzcheck::Check(result.GetLengthInChar() <= bound, "the new name is bounded");

  const VELUnicodeString extensionPart = "." + PLMBatchInfraServices::GetPathFileExtn(name);
  const int stemLength = name.GetLengthInChar() - extensionPart.GetLengthInChar();
  if (stemLength >= 0 && name.SubString(stemLength, extensionPart.GetLengthInChar()) == extensionPart) {
    const int at = result.GetLengthInChar() - extensionPart.GetLengthInChar();
    fuzzcheck::Check(at >= 0 && result.SubString(at, extensionPart.GetLengthInChar()) == extensionPart,
                     "the extension part is put back unchanged");
  }
  if ((switches & 3) == 2) fuzzcheck::Check(result == name, "with renaming off the name is kept");
  return 0;
}
