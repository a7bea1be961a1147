// The batch trace: one line per call, written only while the trace is active.
//
// Callers test BatchTrace.IsActive() before calling a trace function, so that an inactive trace costs no
// argument text at all. A line is "<KIND> <text>", KIND one of ENTER, LEAVE, LOG, WARNING, ERROR.
#pragma once

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PLMBatchFrameworkExport.h"

namespace velos {
class AppendFile;
}

class VEL_BATCH_EXPORT VELTrace {
 public:
  enum class Kind { Enter, Leave, Log, Warning, Error };

  bool IsActive() const { return _active; }
  // Off: nothing is written. On: lines go to the sink.
  void SetActive(bool iActive) { _active = iActive; }

  // Sinks: standard error (the default), a file (native path; false when it cannot be opened), or an
  // in-memory buffer that TakeBuffer empties (for tests).
  void SendToStandardError();
  bool SendToFile(const std::string& iNativePath);
  void SendToBuffer();
  std::vector<std::string> TakeBuffer();

  void Write(Kind iKind, const char* iFormat, std::va_list iArguments) __attribute__((format(printf, 3, 0)));
  VELTrace();
  ~VELTrace();

 private:
  bool _active = false;
  std::mutex _mutex;
  enum class Sink { StandardError, File, Buffer } _sink = Sink::StandardError;
  std::unique_ptr<velos::AppendFile> _file;  // the open trace file, when the sink is a file
  std::vector<std::string> _buffer;
};

extern VEL_BATCH_EXPORT VELTrace BatchTrace;

VEL_BATCH_EXPORT void BatchTraceEnter(const char* iFormat, ...) __attribute__((format(printf, 1, 2)));
VEL_BATCH_EXPORT void BatchTraceLeave(const char* iFormat, ...) __attribute__((format(printf, 1, 2)));
VEL_BATCH_EXPORT void BatchTraceLog(const char* iFormat, ...) __attribute__((format(printf, 1, 2)));
VEL_BATCH_EXPORT void BatchTraceWarning(const char* iFormat, ...) __attribute__((format(printf, 1, 2)));
VEL_BATCH_EXPORT void BatchTraceError(const char* iFormat, ...) __attribute__((format(printf, 1, 2)));
