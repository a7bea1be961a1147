// Paths as a batch file writes them: Windows form (a drive letter) or native, absolute or relative to the
// batch file's folder. Everything the host hands to a provider is in canonical Windows form.
#pragma once

#include <string>

#include "VELOS.h"

namespace plmbatch {

// True when the text is a Windows path with a drive letter ("C:\x", "c:/x") or a drive root ("C:").
bool IsWindowsForm(const std::string& iPath);

// The folder of a native path as given on the command line ("." when it names none); on Windows either
// separator counts, and "C:x" is in "C:".
std::string FolderOfNative(const std::string& iNativePath);

// A relative native path under a native folder ("." or "" for the current one).
std::string JoinNative(const std::string& iFolder, const std::string& iRelative);

// A failure of the OS layer said briefly, for a message that names the path itself: "no such folder" (the
// text for a missing entry is the caller's), "permission denied", "not a folder" in the language of the
// messages, else the layer's sentence.
std::string ReasonOf(const velos::Status& iStatus, const std::string& iMissing);

// The canonical Windows form of a path written in a batch file whose folder is iBatchFolder (native).
// False with oError when the path cannot be translated (an unmapped drive, a native name that cannot be a
// Windows path component).
bool ToProviderPath(const std::string& iWritten, const std::string& iBatchFolder, std::string& oWindows,
                    std::string& oError);

// An absolute native folder for a path written natively in the batch file (Drive roots).
bool ToNativeFolder(const std::string& iWritten, const std::string& iBatchFolder, std::string& oNative,
                    std::string& oError);

// The native form of a canonical Windows path, for showing to a person; the path itself when it has none.
std::string ForDisplay(const std::string& iWindows);

}  // namespace plmbatch
