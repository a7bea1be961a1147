// Admission of candidate input paths, and the display names and document types of paths and documents.
#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchInputMessage.h"
#include "PLMBatchProviderFileAdapter.h"
#include "VELCatalogs.h"
#include "VELDocument.h"
#include "VELTrace.h"

namespace {

// Verdicts of ValidateDoc: 0, or a catalog message number of PLMBatchInputMessage.
constexpr int kAccepted = 0;

constexpr int kReadAccess = 4;
constexpr int kReachableForm = 0;  // name conversion: the form under which the batch reaches the file
constexpr int kDisplayForm = 2;    // name conversion: the form a person recognises

// The report takes refusal entries while it holds fewer than 15 double line breaks; at exactly 15 the
// marker closes it, and after that nothing is appended.
constexpr int kEntriesBeforeMarker = 14;
const char* const kReportMarker = "\n.........................";

// Positions at which a double line break begins; overlapping ones each count ("\n\n\n" counts 2).
int CountDoubleLineBreaks(const VELUnicodeString& iText) {
  const VELUnicodeString doubleBreak("\n\n");
  int count = 0;
  for (int at = iText.FindPosition(doubleBreak, 0); at >= 0; at = iText.FindPosition(doubleBreak, at + 1)) {
    ++count;
  }
  return count;
}

bool EndsWithMarker(const VELUnicodeString& iText) {
  const VELUnicodeString marker(kReportMarker);
  const int start = iText.GetLengthInChar() - marker.GetLengthInChar();
  return start >= 0 && iText.SubString(start, marker.GetLengthInChar()) == marker;
}

// Appends the refusal entry of message iNumber for the display path to the host's report, within the cap.
void AppendRefusal(VELUnicodeString* ioReport, int iNumber, const VELUnicodeString& iDisplayPath) {
  const VELUnicodeString first = read_errmsg(iNumber, 1, &iDisplayPath);
  if (ioReport == nullptr) return;
  if (!ioReport->IsEmpty()) {
    const int doubleBreaks = CountDoubleLineBreaks(*ioReport);
    const int entries = doubleBreaks >= 1 ? doubleBreaks - 1 : 0;
    if (entries > kEntriesBeforeMarker) return;
    if (entries == kEntriesBeforeMarker) {
      // A report that did not end with a line break gains no double line break from the marker; without
      // this test the marker would be appended again at every later refusal.
      if (!EndsWithMarker(*ioReport)) ioReport->Append(kReportMarker);
      return;
    }
  }
  ioReport->Append(first);
  ioReport->Append(read_errmsg(PLMBatchInputMessage::kRefusedPath, 1, &iDisplayPath));
  ioReport->Append("\n");
}

}  // namespace

HRESULT PLMBatchProviderFileAdapter::ValidateDoc(VELUnicodeString& ioPath,
                                                 VELListValVELUnicodeString iListOfDocs, int& oRC,
                                                 VELUnicodeString* ioReport) {
  if (BatchTrace.IsActive()) BatchTraceEnter("File:ValidateDoc <%s>", ioPath.ConvertToChar());
  oRC = kAccepted;
  if (!ioPath.IsEmpty()) ioPath = PLMBatchFileServices::XXXConvertName(ioPath, _batchCtxt, kReachableForm);

  int state = 0;
  const HRESULT fileCheck = PLMBatchInfraServices::CheckIfFile(ioPath, state, 0, 0);
  if (FAILED(fileCheck) || state == 0) {
    oRC = PLMBatchInputMessage::kNotFound;
    if (BatchTrace.IsActive()) BatchTraceWarning("File:ValidateDoc-Doc not found sur le site - RC=%d", oRC);
  }

  // The descriptor, when one is made, is held until the end and released once.
  VELIFileDescriptor* descriptor = nullptr;
  VELBaseUnknown_var descriptorHold;
  if (oRC == kAccepted) {
    const HRESULT made = VELxPDMInternalDescriptor::CreateFileDescriptor(ioPath, descriptor);
    descriptorHold = VELBaseUnknown_var::Adopt(descriptor);
    if (FAILED(made)) {
      oRC = PLMBatchInputMessage::kNotADocument;
      if (BatchTrace.IsActive()) BatchTraceWarning("File:ValidateDoc-Path is not a Document - RC=%d", oRC);
    }
  }

  if (descriptor != nullptr) {
    // Denied unless the hook says otherwise: a hook that succeeds without answering grants nothing.
    VELLibStatus status = 1;
    const HRESULT asked = GetAccessRightFiltered(descriptor, kReadAccess, status);
    if (FAILED(asked) || status != 0) {
      if (oRC == kAccepted) oRC = PLMBatchInputMessage::kNotReadable;
      if (BatchTrace.IsActive()) BatchTraceWarning("File:ValidateDoc-Read access KO - RC=%d", oRC);
    }
  }

  if (oRC == kAccepted && iListOfDocs.Locate(ioPath, 1) != 0) oRC = PLMBatchInputMessage::kAlreadyListed;

  if (oRC != kAccepted) {
    const VELUnicodeString displayPath =
        PLMBatchFileServices::XXXConvertName(ioPath, _batchCtxt, kDisplayForm);
    AppendRefusal(ioReport, oRC, displayPath);
  }

  if (BatchTrace.IsActive()) BatchTraceLeave("File:ValidateDoc <%s> Ok", ioPath.ConvertToChar());
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetDisplayName(VELUnicodeString iPath, VELUnicodeString& oDisplayName,
                                                    int& oRC, VELUnicodeString* /*ioReport*/) {
  oDisplayName = PLMBatchFileServices::XXXConvertName(iPath, _batchCtxt, kDisplayForm);
  oRC = 0;
  if (BatchTrace.IsActive()) BatchTraceLog("File:GetDisplayName <%s>", iPath.ConvertToChar());
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetDisplayNames(VELListValVELBaseUnknown_var& iDocuments,
                                                     VELListValVELUnicodeString& oNames,
                                                     VELUnicodeString* /*ioReport*/) {
  if (iDocuments.Size() == 0) {
    if (BatchTrace.IsActive()) BatchTraceWarning("File:GetDisplayNames - Null Object list");
    return E_INVALIDARG;
  }
  for (int i = 1; i <= iDocuments.Size(); ++i) {
    // The entries are opened documents; an empty handle, or a component that is no document, names nothing.
    const VELDocument* document = dynamic_cast<const VELDocument*>(iDocuments[i].get());
    if (document == nullptr) continue;
    const VELUnicodeString name = document->displayName();
    oNames.Append(name);
    if (BatchTrace.IsActive()) {
      BatchTraceLog("File:GetDisplayNames - Object[%d/%d] =<%s>", i, oNames.Size(), name.ConvertToChar());
    }
  }
  return S_OK;
}

HRESULT PLMBatchProviderFileAdapter::GetExtension(VELUnicodeString iPath, VELUnicodeString& oExtension,
                                                  int& oRC, VELUnicodeString* /*ioReport*/) {
  oRC = 0;
  oExtension = PLMBatchInfraServices::GetRealExtension(iPath);
  if (oExtension.IsEmpty()) PLMBatchInfraServices::GetFileExtension(iPath, oExtension);
  return S_OK;
}
