// Path functions on Windows paths (drive letter, backslashes). The disk is reached only through the OS
// back-end, which translates through the drive map.
#pragma once

#include "VELSystemExport.h"
#include "VELTypes.h"
#include "VELUnicodeString.h"

// Splits at the last backslash: the directory part without its trailing backslash, and the file name.
// A path without a backslash is all file name (empty directory). "C:\a.txt" gives "C:" and "a.txt".
// Null arguments: E_INVALIDARG; otherwise S_OK.
VEL_SYSTEM_EXPORT HRESULT VELSplitPath(const VELUnicodeString* iPath, VELUnicodeString* oDirectory,
                                       VELUnicodeString* oFile);

// As VELSplitPath, but a forward slash also separates, and a bare name ("a.txt", "C:a.txt") has an empty
// directory part; the drive prefix of a bare name is dropped ("C:a.txt" gives "" and "a.txt").
VEL_SYSTEM_EXPORT HRESULT VELSplitPathEx(const VELUnicodeString* iPath, VELUnicodeString* oDirectory,
                                         VELUnicodeString* oFile);

// Joins a directory and a name with one backslash (none added when the directory already ends with one).
// On success *oResult is a new string that the caller deletes; on failure (a null argument, an empty
// directory or an empty name) it is null and the result is E_INVALIDARG.
VEL_SYSTEM_EXPORT HRESULT VELMakePath(const VELUnicodeString* iDirectory, const VELUnicodeString* iName,
                                      VELUnicodeString** oResult);

// Lexical resolution: the canonical Windows form (absolute, single backslashes, "." and ".." resolved);
// the path need not exist. On success *oResult is a new string that the caller deletes; it is null for an
// empty path or a path that cannot be resolved (E_FAIL). iMode is reserved (pass 0).
VEL_SYSTEM_EXPORT HRESULT VELGetRealPath(const VELUnicodeString* iPath, VELUnicodeString** oResult,
                                         int iMode);

// Creates one directory (a Windows path in UTF-8). 0 when the directory exists afterwards (created now or
// already there); -1 on failure.
VEL_SYSTEM_EXPORT int VELCreateDirectory(const char* iPath);
