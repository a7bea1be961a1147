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

// Walks every component of `rest` ("/" or "\" as separators) into `parts`, as WalkComponent does.
void WalkPath(std::vector<std::string>& parts, std::string_view rest);

bool IsSeparator(char c);  // '\\' or '/'
bool IsDriveLetter(char c);
char UpperDrive(char c);  // 'c' -> 'C'

// The checks every path gets before it is resolved: not empty, no NUL, valid UTF-8, not a UNC or device path.
Status CheckPathText(std::string_view path);

// Resolves a Windows path of any accepted form (absolute, drive-relative, root-relative, relative; "/" or "\"
// as separators) into its canonical parts, taking the current directory where the path is not absolute.
// One implementation per back-end: lexical against CurrentDirectory() on POSIX, the system's own on Windows.
Status ResolveWindowsPath(std::string_view path, WindowsPath& out);

// True when `path` is known without any work to be its own canonical form (false says nothing): a fast path
// for callers of ResolveWindowsPath. One implementation per back-end.
bool ResolvesToItself(std::string_view path);

}  // namespace velos
