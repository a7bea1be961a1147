// Mapping lines "IN=<source> OUT=<target> RES=<value>": the one place where they are built, split and
// checked, for the provider that reads them and for the host that writes them.
#pragma once

#include "PLMBatchFrameworkExport.h"
#include "VELUnicodeString.h"

// "IN=" + iIn + " OUT=" + iOut + " RES=" + iRes. The values are not checked: one that holds a separator
// gives a line that does not split back into the same values.
VEL_BATCH_EXPORT VELUnicodeString PLMBatchBuildMappingLine(const VELUnicodeString& iIn,
                                                           const VELUnicodeString& iOut,
                                                           const VELUnicodeString& iRes);

// The split that the provider makes. Each value runs from its separator to the next separator found after
// it, or to the end of the line; the key "IN=" is skipped without being looked at. A line that lacks a
// separator, or has them in the other order, still gives three values (missing ones empty).
VEL_BATCH_EXPORT void PLMBatchSplitMappingLine(const VELUnicodeString& iLine, VELUnicodeString& oIn,
                                               VELUnicodeString& oOut, VELUnicodeString& oRes);

// Why a line would not be read as its writer meant, or None: it begins with "IN=" (letter case included),
// holds " OUT=" and then " RES=", each once, and its OUT and RES values are not empty.
enum class PLMBatchMappingLineFault { None, NoInKey, NoOut, NoRes, OutOfOrder, Repeated, EmptyOut, EmptyRes };
VEL_BATCH_EXPORT PLMBatchMappingLineFault PLMBatchCheckMappingLine(const VELUnicodeString& iLine);
