// The back-ups of the files that a write replaces or would replace: beside the file, under its name followed
// by ".DLC." and the time stamp, or that name numbered (.1, .2, ...) when it is taken, so that an earlier
// back-up is never overwritten.
#pragma once

#include "VELTypes.h"
#include "VELUnicodeString.h"

namespace plmbatchfile {

// The name that a back-up of iName in iDirectory takes now: iBaseName, or the first of iBaseName.1, .2, ...
// that nothing bears.
VELUnicodeString FreeBackUpName(const VELUnicodeString& iDirectory, const VELUnicodeString& iBaseName);

}  // namespace plmbatchfile
