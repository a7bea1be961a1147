// Variable substitution in tag values: ${NAME} from the current batch context, else the environment.
#include "PLMBatchInfraServices.h"
#include "VELBatchContext.h"
#include "VELOS.h"

namespace {

bool LookUp(const VELUnicodeString& iName, VELUnicodeString& oValue) {
  if (iName.IsEmpty()) return false;
  if (const VELBatchContext* context = VELBatchContext::GetCurrent()) {
    if (context->GetVariable(iName, oValue)) return true;
  }
  std::string value;
  if (!velos::GetEnvironmentVariable(iName.ToUtf8(), value)) return false;
  oValue = VELUnicodeString(value);
  return true;
}

}  // namespace

// The name runs from "${" to the first "}"; values are inserted as they are, never scanned again.
HRESULT PLMBatchInfraServices::ConvertVariablefromString(VELUnicodeString& ioText) {
  const std::u16string& text = ioText.Utf16();
  if (text.find(u"${") == std::u16string::npos) return S_OK;

  std::u16string converted;
  bool unresolved = false;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t start = text.find(u"${", position);
    if (start == std::u16string::npos) break;
    converted.append(text, position, start - position);
    const std::size_t end = text.find(u'}', start + 2);
    if (end == std::u16string::npos) {
      unresolved = true;
      position = start;
      break;
    }
    VELUnicodeString value;
    if (LookUp(VELUnicodeString(text.substr(start + 2, end - start - 2)), value)) {
      converted += value.Utf16();
    } else {
      unresolved = true;
      converted.append(text, start, end + 1 - start);
    }
    position = end + 1;
  }
  converted.append(text, position, std::u16string::npos);
  ioText = VELUnicodeString(std::move(converted));
  return unresolved ? S_FALSE : S_OK;
}
