// The five trace functions: one line of their kind each, nothing while the trace is inactive.
#include "VELTrace.h"

// Passes printf-style arguments on to BatchTrace.Write, the functions differing only in the kind
// they name. Each asks IsActive before it opens the argument list, so an inactive trace costs no
// formatting, though the caller has already evaluated its arguments. The list is opened and ended
// in the function that has the ellipsis, since Write only reads it and leaves ending it to the
// caller.
void BatchTraceEnter(const char* iFormat, ...) {
  if (!BatchTrace.IsActive()) return;
  std::va_list arguments;
  va_start(arguments, iFormat);
  BatchTrace.Write(VELTrace::Kind::Enter, iFormat, arguments);
  va_end(arguments);
}

void BatchTraceLeave(const char* iFormat, ...) {
  if (!BatchTrace.IsActive()) return;
  std::va_list arguments;
  va_start(arguments, iFormat);
  BatchTrace.Write(VELTrace::Kind::Leave, iFormat, arguments);
  va_end(arguments);
}

void BatchTraceLog(const char* iFormat, ...) {
  if (!BatchTrace.IsActive()) return;
  std::va_list arguments;
  va_start(arguments, iFormat);
  BatchTrace.Write(VELTrace::Kind::Log, iFormat, arguments);
  va_end(arguments);
}

void BatchTraceWarning(const char* iFormat, ...) {
  if (!BatchTrace.IsActive()) return;
  std::va_list arguments;
  va_start(arguments, iFormat);
  BatchTrace.Write(VELTrace::Kind::Warning, iFormat, arguments);
  va_end(arguments);
}

void BatchTraceError(const char* iFormat, ...) {
  if (!BatchTrace.IsActive()) return;
  std::va_list arguments;
  va_start(arguments, iFormat);
  BatchTrace.Write(VELTrace::Kind::Error, iFormat, arguments);
  va_end(arguments);
}
