// Failures of Win32 calls: the errno-style code that a Status carries, and the system's own text for its
// message.
#pragma once

#include <string_view>

#include "VELOSWin32.h"

namespace velos {

struct SysError {
  int code = 0;      // 0 on success, else the errno-style code of the failure
  DWORD system = 0;  // the Win32 error behind it; 0 when the test seam made the call fail
  bool failed() const { return code != 0; }
};

// The errno-style code for a Win32 error.
int ErrnoOf(DWORD error);
// The failure that GetLastError() describes now (ERROR_GEN_FAILURE when it says none).
SysError LastError();
// A failure of code `error` that the test seam injected.
SysError InjectedError(int error);

// "<subject>: <what>: <the system's text of the failure>" with the failure's code.
Status SystemFailure(const SysError& error, std::string_view subject, std::string_view what);

}  // namespace velos
