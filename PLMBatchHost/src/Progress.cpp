/*
 * Redraws one status line in place, with its rate averaged since construction, and wipes it on
 * Clear or destruction.
 */
#include "Progress.h"

#include <cstdio>

#include "HostText.h"

namespace plmbatch {

ProgressLine::ProgressLine(std::ostream& iOut, bool iEnabled) : _out(iOut), _enabled(iEnabled) {}

ProgressLine::~ProgressLine() {
  Clear();
}

void ProgressLine::Update(int iDone, int iTotal, const std::string& iCurrent) {
  if (!_enabled) return;
  const auto now = std::chrono::steady_clock::now();
  // At most one redraw in 100 ms, except the first and the one that reaches the total.
  if (_drawn && iDone < iTotal && now - _last < std::chrono::milliseconds(100)) return;
  _last = now;
  const double seconds = std::chrono::duration<double>(now - _start).count();
  const double rate = seconds > 0 ? iDone / seconds : 0.0;
  // 30 of 120 done in 15 s is 2.0 a second, so 90 left take 45 s, shown as "0:45".
  const int left = rate > 0 ? static_cast<int>((iTotal - iDone) / rate) : 0;
  char rateText[32], leftText[32];
  std::snprintf(rateText, sizeof rateText, "%.1f", rate);
  std::snprintf(leftText, sizeof leftText, "%d:%02d", left / 60, left % 60);
  const std::string head =
      HostText("Progress", {std::to_string(iDone), std::to_string(iTotal), rateText, leftText}) + "  ";
  std::string current = iCurrent.size() > 60 ? "..." + iCurrent.substr(iCurrent.size() - 57) : iCurrent;
  _out << "\r\033[K" << head << current << std::flush;
  _drawn = true;
}

void ProgressLine::Clear() {
  if (_drawn) _out << "\r\033[K" << std::flush;
  _drawn = false;
}

}  // namespace plmbatch
