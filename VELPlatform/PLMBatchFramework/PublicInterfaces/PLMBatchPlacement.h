// Where a document goes: the one decision of the receiving folder from the mapping lines, the document's
// path and what a probe of the disk answers. The provider's lookup calls it on the disk itself; the host
// calls it with a probe that only plans, to share a run among workers and shards and to tell each saved
// document's mapping line, so that no other code re-derives the provider's choice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PLMBatchFrameworkExport.h"
#include "VELListValVELUnicodeString.h"
#include "VELUnicodeString.h"

// The disk as the choice of a receiving folder sees it and changes it.
class VEL_BATCH_EXPORT PLMBatchFolderProbe {
 public:
  virtual ~PLMBatchFolderProbe();
  // As PLMBatchInfraServices::CheckIfDirectory: 0 a directory that may be written, 2 a directory that may
  // not, 1 anything else (nothing there, a file, a path that cannot be looked at).
  virtual int FolderState(const VELUnicodeString& iFolder) = 0;
  // Creates one level iFolder, found not to be a writable directory: true when it is one afterwards.
  virtual bool MakeFolder(const VELUnicodeString& iFolder) = 0;
};

// The probe of a run: the disk itself, whose missing levels it creates.
VEL_BATCH_EXPORT PLMBatchFolderProbe& PLMBatchDiskProbe();

// A probe that changes nothing and answers as the disk will once the levels it planned are made: a level is
// planned where this user may create it (in a level planned before, or in a directory this process may
// create entries in: what the system grants, not the mode bits). A plan made before a run, and kept through
// all its documents in batch order, answers as the run's own creations will.
class VEL_BATCH_EXPORT PLMBatchPlanningProbe final : public PLMBatchFolderProbe {
 public:
  PLMBatchPlanningProbe();
  ~PLMBatchPlanningProbe() override;
  int FolderState(const VELUnicodeString& iFolder) override;
  bool MakeFolder(const VELUnicodeString& iFolder) override;

 private:
  bool PlanFolder(const VELUnicodeString& iFolder);
  struct Planned;
  std::unique_ptr<Planned> _planned;
};

// Creates iFolder level by level through iProbe: the first two components (the drive and the folder under
// it) are taken to exist; each further level that is not a writable directory is made. 1 when no level had
// to be made, else the outcome of the last level tried (1 made, 0 not); 0 for an empty path. An existing
// level that may not be written counts as one that could not be made. ioMade, when given, gets each level
// made, in order.
VEL_BATCH_EXPORT int PLMBatchMakeFolderLevels(const VELUnicodeString& iFolder, PLMBatchFolderProbe& iProbe,
                                              std::vector<VELUnicodeString>* ioMade = nullptr);

struct PLMBatchPlacement {
  VELUnicodeString folder;  // the chosen line's OUT; empty when none was chosen (the caller falls back)
  int line = 0;             // the chosen line's 1-based position, 0 when none was chosen
  // A line for the document's folder was passed over: its OUT could not be made (only with iCreate).
  bool fallback = false;
  std::vector<int> passedOver;         // the positions of the lines passed over so, latest first
  std::vector<VELUnicodeString> made;  // the levels made, in order (of passed-over lines too)
};

// The receiving folder of the document at iDocumentPath: the last of iLines (plain mapping lines) whose IN
// is exactly the document's folder (no parent folder matches, no folding of case). With iCreate
// ("KeepFileTree" Yes), the line's OUT is made through iProbe, and a line whose OUT cannot be made gives way
// to the next earlier one for the same folder.
VEL_BATCH_EXPORT PLMBatchPlacement PLMBatchPlaceDocument(const VELListValVELUnicodeString& iLines,
                                                         const VELUnicodeString& iDocumentPath, bool iCreate,
                                                         PLMBatchFolderProbe& iProbe);
