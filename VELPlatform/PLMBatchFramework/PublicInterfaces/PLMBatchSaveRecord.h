// What one save did, as the save decided it: the record that the output provider fills as it saves (or
// gives a host the save options of a document) and that the host carries unchanged to its lines, its
// workers, its shards and its report. Message numbers stay the provider's words to the user; nobody reads
// them back to learn what happened.
#pragma once

#include <cstdint>
#include <vector>

#include "VELUnicodeString.h"

enum class PLMBatchSaveStatus : std::uint8_t {
  None,        // no save was recorded
  Written,     // the copy took a name that was free
  Replaced,    // the copy replaced a present file
  NotWritten,  // the save ended without writing, as configured (a non-modified document)
  Failed,      // the save failed: code tells why when it is a message number
  Unchanged    // the target holds the document already (asked with skipUnchanged): nothing was done
};

// What a file the save left holds, as a copy keeps it from its source: enough to know later whether it is
// still that file.
struct PLMBatchFileFacts {
  bool known = false;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
};

struct PLMBatchSaveRecord {
  PLMBatchSaveStatus status = PLMBatchSaveStatus::None;
  int code = 0;             // the message number of the failure (74, 79, 81), else 0
  VELUnicodeString target;  // the output path the save looked at and wrote; empty when it got none
  // Every back-up the save made, as full paths, in the order made, and what each holds where it is a copy
  // of a file that stays (unknown for the one that holds the replaced file itself).
  std::vector<VELUnicodeString> backUps;
  std::vector<PLMBatchFileFacts> backUpFacts;
  int keptReplaced = -1;      // the back-up (its index in backUps) that holds the file the copy replaced
  PLMBatchFileFacts written;  // what the copy left at the target
  std::vector<VELUnicodeString> foldersMade;  // the levels the placement made for it, outermost first
  bool placed = false;      // the receiving folder came from the placement of the mapping lines
  int mappingLine = 0;      // then: the chosen line (1-based), 0 when none was (the fallback folder)
  bool fallback = false;    // then: a line for the document's folder was passed over
  VELUnicodeString reason;  // why a copy or a back-up failed, as the system said it
  // What the host asks of the save, set before it begins:
  // the document was modified (a provider that saves a non-modified document keeps its name unless its
  // renaming is asked for);
  bool modified = true;
  // a document whose target holds it already (PLMBatchHoldsItsSource, by content with byContent) is not
  // saved at all: neither replaced nor backed up;
  bool skipUnchanged = false;
  bool byContent = false;
  // the document's file, for the save options of a document the host saves (which name only its target).
  VELUnicodeString source;
  // (Save options) the file at the target path was backed up by a copy before the host's write.
  bool targetBackedUp = false;
};
