// What the tests of the output side share: a provider held for the length of a test, tags set by name, the
// trace and the rendered catalog messages captured, and documents opened from real files.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "TraceCapture.h"
#include "VELBaseUnknown_var.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELIDocEnvironment.h"
#include "VELListValVELUnicodeString.h"
#include "VELOS.h"
#include "VELTime.h"
#include "VELTrace.h"

namespace outputside {

// A provider made the way the host's tie makes one, released when the test ends.
class ProviderHolder {
 public:
  ProviderHolder() : _provider(new PLMBatchProviderFileAdapter) {}
  ~ProviderHolder() { _provider->Release(); }
  ProviderHolder(const ProviderHolder&) = delete;
  ProviderHolder& operator=(const ProviderHolder&) = delete;
  PLMBatchProviderFileAdapter& operator*() const { return *_provider; }
  PLMBatchProviderFileAdapter* operator->() const { return _provider; }

 private:
  PLMBatchProviderFileAdapter* _provider;
};

// Sets one tag to one value, as the host does.
inline void SetTag(PLMBatchProviderFileAdapter& ioProvider, const std::string& iTag,
                   const std::string& iValue) {
  VELListValVELUnicodeString values;
  values.Append(VELUnicodeString(std::string_view(iValue)));
  ioProvider.SetParameterValue(VELUnicodeString(std::string_view(iTag)), values, nullptr);
}

using ::TraceCapture;

// True when some line of iLines is exactly iLine.
inline bool HasLine(const std::vector<std::string>& iLines, const std::string& iLine) {
  for (const std::string& line : iLines) {
    if (line == iLine) return true;
  }
  return false;
}

// True when some line of iLines begins with iStart.
inline bool HasLineStarting(const std::vector<std::string>& iLines, const std::string& iStart) {
  for (const std::string& line : iLines) {
    if (line.rfind(iStart, 0) == 0) return true;
  }
  return false;
}

// A label written as a test name: letters and digits kept, anything else an underscore.
inline std::string TestNameOf(const char* iLabel) {
  std::string name;
  for (const char* c = iLabel; *c != '\0'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// A catalog message as the report received it: its number and its one parameter.
using Message = std::pair<int, std::string>;

// The messages rendered since the last call (and so appended to a report, when there was one).
inline std::vector<Message> TakeMessages() {
  std::vector<Message> messages;
  for (const VELRenderedMessage& rendered : VELCatalogs::TakeRendered()) {
    messages.emplace_back(rendered.number, rendered.parameter.ToUtf8());
  }
  return messages;
}

// The report text that iMessages give, in order.
inline std::string ReportOf(const std::vector<Message>& iMessages) {
  VELUnicodeString report;
  for (const Message& message : iMessages) {
    const VELUnicodeString parameter(std::string_view(message.second));
    report.Append(read_errmsg(message.first, 1, &parameter));
  }
  VELCatalogs::TakeRendered();
  return report.ToUtf8();
}

// Opens the document of a file (Windows path) as the input side does, and locks it as the opening does.
// The session keeps it until VELDocumentServices::CloseAll.
inline VELDocument* OpenLockedDocument(const std::string& iWindowsPath) {
  VELBaseUnknown_var environment = VELBaseUnknown_var::Adopt(VELDocEnvManager::GetEnvironment("File"));
  if (!environment) {
    ADD_FAILURE() << "no File environment";
    return nullptr;
  }
  VELIDocId* id = nullptr;
  static_cast<VELIDocEnvironment*>(environment.get())
      ->GetDocIdFromIdentifier(VELUnicodeString(std::string_view(iWindowsPath)), "", id);
  const VELBaseUnknown_var idHolder = VELBaseUnknown_var::Adopt(id);
  VELDocument* document = nullptr;
  if (id == nullptr || FAILED(VELDocumentServices::Open(id, document, 0)) || document == nullptr) {
    ADD_FAILURE() << "cannot open " << iWindowsPath;
    return nullptr;
  }
  VELLockDocument(document);
  return document;
}

// The time stamp that back-up names carry for a moment.
inline std::string StampOf(std::int64_t iSecondsSinceEpoch) {
  return VELTime(iSecondsSinceEpoch).ConvertToString("%Y.%m.%d_%H.%M.%S", 0).ToUtf8();
}

}  // namespace outputside
