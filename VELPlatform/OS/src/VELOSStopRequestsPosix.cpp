// Stop requests on POSIX: SIGINT and SIGTERM recorded by a handler, a second one delivered as it came.
#include <signal.h>

#include <atomic>

#include "VELOS.h"

namespace velos {
namespace {

// A signal handler reaches no object: the first request's number is the process's, kept here.
std::atomic<int> gRequested{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler needs a lock-free flag");

constexpr int kSignals[] = {SIGINT, SIGTERM};

void OnSignal(int iSignal) {
  int none = 0;
  if (gRequested.compare_exchange_strong(none, iSignal)) return;
  // The second request: end now, by the signal itself, so that the parent sees how the process ended.
  ::signal(iSignal, SIG_DFL);
  ::raise(iSignal);
}

}  // namespace

struct StopRequests::Earlier {
  struct sigaction handling[2];
  bool replaced[2] = {false, false};
};

StopRequests::StopRequests() : _earlier(std::make_unique<Earlier>()) {
  gRequested.store(0);
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handling {};
    handling.sa_handler = OnSignal;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = SA_RESTART;  // the copy under way goes on as if nothing came
    _earlier->replaced[i] = ::sigaction(kSignals[i], &handling, &_earlier->handling[i]) == 0;
  }
}

StopRequests::~StopRequests() {
  for (int i = 0; i < 2; ++i)
    if (_earlier->replaced[i]) ::sigaction(kSignals[i], &_earlier->handling[i], nullptr);
}

int StopRequests::Requested() const {
  return gRequested.load();
}

}  // namespace velos
