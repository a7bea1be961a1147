// Lexical form of a Windows path: the drive letter and the list of components below its root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "VELOS.h"

namespace velos {

struct WindowsPath {
  char drive = 0;                  // 'A'..'Z'
  std::vector<std::string> parts;  // no empty part, no "." or ".."

  std::string Text() const;  // "C:\a\b", or "C:\" for the root
};

// Adds `component` to `parts` as a path walk would: "" and "." change nothing, ".." goes up (never above the
// root), anything else goes down.
void WalkComponent(std::vector<std::string>& parts, std::string_view component);

// Resolves a Windows path of any accepted form (absolute, drive-relative, root-relative, relative; "/" or "\"
// as separators) into its canonical parts, taking CurrentDirectory() where the path is not absolute.
Status ResolveWindowsPath(std::string_view path, WindowsPath& out);

}  // namespace velos
