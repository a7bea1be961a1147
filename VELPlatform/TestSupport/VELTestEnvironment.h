// setenv and unsetenv for the tests on every system: the C runtime of Windows has them as _putenv_s, which
// changes the process environment that the system's own calls read as well. (On Windows, setting a
// variable to "" removes it.)
#pragma once

#include <stdlib.h>

#if defined(_WIN32)
inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && ::getenv(name) != nullptr) return 0;
  return ::_putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
  return ::_putenv_s(name, "") == 0 ? 0 : -1;
}
#endif
