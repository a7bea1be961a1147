// The stop requests of a Windows process as the back-end records them, for what raises one besides the
// console: a worker program whose parent asked it to stop.
#pragma once

namespace velos {

// Records stop request iRequest (kInterruptRequest or kTerminationRequest) as a console event would.
void RecordStopRequest(int iRequest);

}  // namespace velos
