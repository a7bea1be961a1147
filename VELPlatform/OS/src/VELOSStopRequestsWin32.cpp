// Stop requests on Windows: the console's control events recorded by a handler, a second one ending the
// process at once.
#include <atomic>

#include "VELOSStopRequestsWin32.h"
#include "VELOSWin32.h"

namespace velos {
namespace {

// A console control handler reaches no object: the first request's number is the process's, kept here.
std::atomic<int> gRequested{0};

constexpr int kInterrupt = 2, kTermination = 15;

BOOL WINAPI OnControl(DWORD iEvent) {
  RecordStopRequest(iEvent == CTRL_C_EVENT ? kInterrupt : kTermination);
  // Closing the console, logging off and shutting down end the process once the handler returns: this
  // thread waits instead, so that the run ends its document and report in the time the system gives.
  if (iEvent == CTRL_CLOSE_EVENT || iEvent == CTRL_LOGOFF_EVENT || iEvent == CTRL_SHUTDOWN_EVENT)
    ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void RecordStopRequest(int iRequest) {
  int none = 0;
  if (!gRequested.compare_exchange_strong(none, iRequest))
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + iRequest));
}

struct StopRequests::Earlier {
  bool installed = false;
};

StopRequests::StopRequests() : _earlier(std::make_unique<Earlier>()) {
  gRequested.store(0);
  // A process started with Ctrl-C ignored keeps ignoring it; Ctrl-Break and the others still come here.
  _earlier->installed = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

StopRequests::~StopRequests() {
  if (_earlier->installed) ::SetConsoleCtrlHandler(OnControl, FALSE);
}

int StopRequests::Requested() const {
  return gRequested.load();
}

}  // namespace velos
