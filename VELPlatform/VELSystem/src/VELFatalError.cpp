#include "VELFatalError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void VELFatalErrorSimple(const char* iExpression, const char* iFile, int iLine) {
  // One write, so that the line is not interleaved with the output of other threads.
  const std::string line = std::string("Fatal error: ") + (iExpression ? iExpression : "(no expression)") +
                           " at " + (iFile ? iFile : "(unknown file)") + ":" + std::to_string(iLine) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}
