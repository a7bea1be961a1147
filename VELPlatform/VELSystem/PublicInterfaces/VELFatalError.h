// The fatal-error service: a broken precondition is the caller's fault and ends the process.
#pragma once

#include <source_location>

#include "VELSystemExport.h"

// Prints the expression and its source location to standard error and aborts. Never returns.
[[noreturn]] VEL_SYSTEM_EXPORT void VELFatalErrorSimple(const char* iExpression, const char* iFile, int iLine);

// Checks a precondition: when iCondition is false, VELFatalErrorSimple with iExpression and the caller's
// source location.
inline void VELCheck(bool iCondition, const char* iExpression,
                     std::source_location iWhere = std::source_location::current()) {
  if (!iCondition) VELFatalErrorSimple(iExpression, iWhere.file_name(), static_cast<int>(iWhere.line()));
}
