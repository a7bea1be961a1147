// What the tests expect of the system they run on, where Linux and Windows differ by design.
#pragma once

#if defined(_WIN32)
inline constexpr bool kFullCaseMapping = false;  // "ß" upper-cases to "SS" and folds to "ss"
inline constexpr bool kDriveMap = false;         // drive letters stand for mapped folders (else the system's)
inline constexpr bool kReadOnlyFolderGuards = false;  // a folder without write permission keeps files out
inline constexpr bool kFifos = false;                 // the file system holds FIFOs
#else
inline constexpr bool kFullCaseMapping = true;
inline constexpr bool kDriveMap = true;
inline constexpr bool kReadOnlyFolderGuards = true;
inline constexpr bool kFifos = true;
#endif
