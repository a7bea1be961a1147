// The batch trace switched on into its buffer sink for the life of the object; Take() gives the lines so
// far. Shared by every test of the module that reads trace lines.
#pragma once

#include <string>
#include <vector>

#include "VELTrace.h"

class TraceCapture {
 public:
  TraceCapture() {
    BatchTrace.SendToBuffer();
    BatchTrace.TakeBuffer();
    BatchTrace.SetActive(true);
  }
  ~TraceCapture() {
    BatchTrace.SetActive(false);
    BatchTrace.TakeBuffer();
    BatchTrace.SendToStandardError();
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  std::vector<std::string> Take() { return BatchTrace.TakeBuffer(); }
};
