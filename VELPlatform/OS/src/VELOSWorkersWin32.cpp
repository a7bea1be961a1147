// Worker processes on Windows: none is started (a copy of a running process has no Windows equivalent, and
// a run keeps to one worker there).
#include <cerrno>

#include "VELOSStatusText.h"

namespace velos {

struct WorkerGroup::State {};

WorkerGroup::WorkerGroup() : _state(std::make_unique<State>()) {}
WorkerGroup::~WorkerGroup() = default;

bool WorkerGroup::Available() {
  return false;
}

Status WorkerGroup::Start(const std::function<int(const Send&)>&) {
  return Failure(ENOTSUP, "worker", "worker processes are not available on Windows");
}

Status WorkerGroup::Next(Event& oEvent) {
  oEvent = Event{};
  return Status::Ok();
}

void WorkerGroup::Signal(int) {}

Status WorkerGroup::WaitAll(std::vector<int>& oExitCodes) {
  oExitCodes.clear();
  return Status::Ok();
}

}  // namespace velos
