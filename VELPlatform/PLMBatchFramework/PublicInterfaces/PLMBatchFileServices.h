// File-name services of the batch framework.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELListValVELUnicodeString.h"
#include "VELTypes.h"
#include "VELUnicodeString.h"

class VELBatchContext;

class VEL_BATCH_EXPORT PLMBatchFileServices {
 public:
  // Mode 0: the name under which the batch reaches the file, the canonical Windows form (absolute, single
  // backslashes, "." and ".." resolved; a native path is translated through the drive map).
  // Mode 2: the form a person recognises (the native path on Linux, the canonical path on Windows).
  // A name that cannot be converted comes back unchanged. iContext is not needed by these modes and may be
  // null.
  static VELUnicodeString XXXConvertName(VELUnicodeString iName, VELBatchContext* iContext, int iMode);

  // Makes ioName unique among the file names (the part after the last backslash) of the paths of
  // iDocuments, compared without regard to letter case (Unicode case folding) as the target platform's file
  // systems compare them. Two options say what ioName is:
  //   iNotListed 1: a name that is not one of the listed documents' own (a report name): it collides when
  //                 any listed file name equals it;
  //   iListed 1 (with iNotListed 0): the file name of a listed document (a written file): it collides when
  //                 more than one listed document bears it;
  //   both 0: nothing collides and ioName is kept.
  // A colliding name becomes stem + "_" + n + extension (the extension being the text from the last dot of
  // the name, none when it has no dot), n taken from ioCounter after incrementing it, tried again until it
  // collides with no listed file name. Amortised O(1) per call on the same list (an index on its buffer).
  // Answers S_OK when ioName was kept, S_FALSE when it was changed, E_INVALIDARG for an empty name.
  static HRESULT XXXHandleDuplicateFileName(VELListValVELUnicodeString iDocuments, VELUnicodeString& ioName,
                                            int& ioCounter, int iNotListed, int iListed);
};
