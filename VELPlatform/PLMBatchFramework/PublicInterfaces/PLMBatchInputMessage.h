// The message numbers of the input side: the verdicts of a candidate's admission and of a document's
// opening. The save's own numbers are in PLMBatchSavePlan.h (PLMBatchSaveMessage).
#pragma once

namespace PLMBatchInputMessage {
inline constexpr int kRefusedPath = -100;    // the second message of every refusal entry: the path refused
inline constexpr int kAlreadyListed = -101;  // the candidate is already among the batch's documents
inline constexpr int kNotADocument = 70;     // no document type takes the file
inline constexpr int kNotFound = 71;         // nothing at the path
inline constexpr int kNotReadable = 73;      // the file cannot be read
inline constexpr int kOpenFailed = 78;       // the document could not be opened
}  // namespace PLMBatchInputMessage
