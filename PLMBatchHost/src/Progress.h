// The progress line on a terminal: count, total, rate, time left and the current file, redrawn in place
// on standard error and wiped at the end, so that it leaves no trace.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace plmbatch {

class ProgressLine {
 public:
  // Draws only when iEnabled (the caller checks that standard error is a terminal).
  ProgressLine(std::ostream& iOut, bool iEnabled);
  ~ProgressLine();
  // Whether it draws at all: a caller that would only build its text for it need not.
  bool Enabled() const { return _enabled; }
  void Update(int iDone, int iTotal, const std::string& iCurrent);
  void Clear();

 private:
  std::ostream& _out;
  bool _enabled;
  bool _drawn = false;
  std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point _last{};
};

}  // namespace plmbatch
