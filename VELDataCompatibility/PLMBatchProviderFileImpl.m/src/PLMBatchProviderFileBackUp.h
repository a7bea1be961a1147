// The back-up of a file that a write is about to replace: a copy beside it, under a name no other file
// bears, so that an earlier back-up is never overwritten.
#pragma once

#include "VELTypes.h"
#include "VELUnicodeString.h"

namespace plmbatchfile {

// Copies iName of iDirectory to iName.DLC.<now as %Y.%m.%d_%H.%M.%S> in the same directory, or, when that
// name is taken (two back-ups within one second), to the first free one of that name followed by .1, .2,
// and so on. Nothing that exists is changed. oBackUpName receives the name written, or on failure the last
// name tried. Answers S_OK, or the failure code of the copy that could not be made.
HRESULT BackUpFile(const VELUnicodeString& iDirectory, const VELUnicodeString& iName,
                   VELUnicodeString& oBackUpName);

// The name a back-up of iName made now takes first: iName.DLC.<now as %Y.%m.%d_%H.%M.%S>.
VELUnicodeString BackUpBaseName(const VELUnicodeString& iName);

}  // namespace plmbatchfile
