// Worker processes on Windows: a copy of a running process has no Windows equivalent, so Start fails and a
// worker is the running program started again (StartProgram). Each worker gets on its standard input the
// handle of its channel (a pipe it inherits: its standard output and error are the parent's standard error,
// where what a program prints before it takes the channel goes), then its input and, later, the parent's stop
// request; it sends length-prefixed messages on the channel, which a thread a worker reads in the parent. The
// workers belong to a job object that kills them when the parent ends, and have no console: a Ctrl-C reaches
// the parent alone, which hands it on with Signal.
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "VELOSStatusText.h"
#include "VELOSStopRequestsWin32.h"
#include "VELOSWin32Error.h"
#include "VELOSWin32Handle.h"
#include "VELOSWin32Text.h"

namespace velos {
namespace {

constexpr std::size_t kHeader = 4;  // the length of a message, little-endian, before its bytes

bool WriteAll(HANDLE iHandle, const char* iBytes, std::size_t iSize) {
  while (iSize > 0) {
    DWORD written = 0;
    const DWORD chunk = iSize > (1u << 30) ? (1u << 30) : static_cast<DWORD>(iSize);
    if (!::WriteFile(iHandle, iBytes, chunk, &written, nullptr) || written == 0) return false;
    iBytes += written;
    iSize -= written;
  }
  return true;
}

bool ReadAll(HANDLE iHandle, char* oBytes, std::size_t iSize) {
  while (iSize > 0) {
    DWORD read = 0;
    const DWORD chunk = iSize > (1u << 30) ? (1u << 30) : static_cast<DWORD>(iSize);
    if (!::ReadFile(iHandle, oBytes, chunk, &read, nullptr) || read == 0) return false;
    oBytes += read;
    iSize -= read;
  }
  return true;
}

std::string Framed(std::string_view iMessage) {
  const auto length = static_cast<std::uint32_t>(iMessage.size());
  std::string framed(kHeader + iMessage.size(), '\0');
  for (std::size_t i = 0; i < kHeader; ++i) framed[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  std::memcpy(framed.data() + kHeader, iMessage.data(), iMessage.size());
  return framed;
}

// Reads one framed message; false at the end of the stream or on a message cut short.
bool ReadFramed(HANDLE iHandle, std::string& oMessage) {
  char header[kHeader];
  if (!ReadAll(iHandle, header, kHeader)) return false;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kHeader; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[i])) << (8 * i);
  oMessage.assign(length, '\0');
  return length == 0 || ReadAll(iHandle, oMessage.data(), length);
}

// One argument of a command line as the C runtime of the started program splits it again: quoted when it
// is empty or holds a space, a tab or a quote, with the backslashes before a quote (and before the closing
// one) doubled.
void AppendQuoted(std::wstring& ioLine, const std::wstring& iArgument) {
  if (!ioLine.empty()) ioLine += L' ';
  if (!iArgument.empty() && iArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    ioLine += iArgument;
    return;
  }
  ioLine += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : iArgument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    ioLine.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    ioLine += c;
  }
  ioLine.append(2 * backslashes, L'\\');
  ioLine += L'"';
}

// An anonymous pipe whose one end (iChildReads: the reading end) the started program inherits.
Status MakePipe(bool iChildReads, UniqueHandle& oParentEnd, UniqueHandle& oChildEnd) {
  HANDLE reading = nullptr, writing = nullptr;
  if (!::CreatePipe(&reading, &writing, nullptr, 0))
    return SystemFailure(LastError(), "worker", "cannot make a pipe");
  UniqueHandle r(reading), w(writing);
  HANDLE child = iChildReads ? r.get() : w.get();
  if (!::SetHandleInformation(child, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return SystemFailure(LastError(), "worker", "cannot make a pipe");
  oParentEnd = iChildReads ? std::move(w) : std::move(r);
  oChildEnd = iChildReads ? std::move(r) : std::move(w);
  return Status::Ok();
}

}  // namespace

struct WorkerGroup::State {
  struct Worker {
    UniqueHandle process;
    UniqueHandle input;  // the worker's standard input: its input, then the stop request
    std::thread writer;  // writes its input
    std::thread reader;  // hands the worker's messages to the queue until its output ends
    bool waited = false;
  };
  UniqueHandle job;  // kills every worker when the parent ends
  std::vector<std::unique_ptr<Worker>> workers;
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<Event> queue;  // messages read, in arrival order
  std::size_t reading = 0;  // readers still running
};

WorkerGroup::WorkerGroup() : _state(std::make_unique<State>()) {}

WorkerGroup::~WorkerGroup() {
  for (auto& w : _state->workers) {
    if (!w->waited) {
      ::TerminateProcess(w->process.get(), 128 + 9);
      ::WaitForSingleObject(w->process.get(), INFINITE);
    }
    if (w->writer.joinable()) w->writer.join();
    if (w->reader.joinable()) w->reader.join();
  }
}

bool WorkerGroup::Available() {
  return false;
}

bool WorkerGroup::ProgramsAvailable() {
  return true;
}

Status WorkerGroup::Start(const std::function<int(const Send&)>&) {
  return Failure(ENOTSUP, "worker", "a copy of the running process cannot be made on Windows");
}

Status WorkerGroup::StartProgram(const std::vector<std::string>& iArguments, const std::string& iInput) {
  if (iInput.size() > UINT32_MAX) return Failure(E2BIG, "worker", "the worker's input is too large");
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return SystemFailure(LastError(), "worker", "cannot find the running program");
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    program.resize(program.size() * 2);
  }
  std::wstring line;
  AppendQuoted(line, program);
  for (const std::string& argument : iArguments) {
    std::wstring wide;
    if (!ToWide(argument, wide)) return Failure(EILSEQ, "worker", "an argument is not valid UTF-8");
    AppendQuoted(line, wide);
  }
  if (!_state->job.valid()) {
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job.valid() ||
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
      return SystemFailure(LastError(), "worker", "cannot make the workers' job");
    _state->job = std::move(job);
  }

  UniqueHandle input, childInput, output, childOutput;
  if (Status made = MakePipe(true, input, childInput); !made.ok()) return made;
  if (Status made = MakePipe(false, output, childOutput); !made.ok()) return made;
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = error;
  startup.hStdError = error;
  // Standard error is the parent's: inherited where it can be.
  ::SetHandleInformation(error, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                        &startup, &started))
    return SystemFailure(LastError(), "worker", "cannot start a worker process");
  auto worker = std::make_unique<State::Worker>();
  worker->process = UniqueHandle(started.hProcess);
  UniqueHandle thread(started.hThread);
  // In the job before it runs a step, so that no worker outlives its parent.
  if (!::AssignProcessToJobObject(_state->job.get(), worker->process.get())) {
    const Status failed = SystemFailure(LastError(), "worker", "cannot start a worker process");
    ::TerminateProcess(worker->process.get(), 1);
    ::WaitForSingleObject(worker->process.get(), INFINITE);
    return failed;
  }
  ::ResumeThread(thread.get());
  // The channel's handle has the same value in the worker, which inherited it.
  const auto channel = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(childOutput.get()));
  childInput.Reset();  // the worker holds its ends now: its end of input, and of output, are its own
  childOutput.Reset();
  // The input is written while the worker starts and the next ones are started (a pipe holds a few KiB); a
  // worker that cannot be given its whole input ends at once: its exit code says so.
  std::string given(8, '\0');
  for (std::size_t i = 0; i < 8; ++i) given[i] = static_cast<char>((channel >> (8 * i)) & 0xFF);
  given += Framed(iInput);
  worker->input = std::move(input);
  worker->writer = std::thread(
      [pipe = worker->input.get(), bytes = std::move(given)] { WriteAll(pipe, bytes.data(), bytes.size()); });
  const int number = static_cast<int>(_state->workers.size());
  {
    std::lock_guard<std::mutex> hold(_state->lock);
    ++_state->reading;
  }
  State* state = _state.get();
  worker->reader = std::thread([state, number, pipe = std::move(output)]() {
    for (std::string message; ReadFramed(pipe.get(), message);) {
      std::lock_guard<std::mutex> hold(state->lock);
      state->queue.push_back({Event::Kind::Message, number, std::move(message)});
      state->arrived.notify_one();
    }
    std::lock_guard<std::mutex> hold(state->lock);
    --state->reading;
    state->arrived.notify_one();
  });
  _state->workers.push_back(std::move(worker));
  return Status::Ok();
}

Status WorkerGroup::Next(Event& oEvent) {
  std::unique_lock<std::mutex> hold(_state->lock);
  // Woken now and then so that the caller looks at its stop requests, as a signal wakes a POSIX wait.
  _state->arrived.wait_for(hold, std::chrono::milliseconds(100),
                           [this] { return !_state->queue.empty() || _state->reading == 0; });
  if (!_state->queue.empty()) {
    oEvent = std::move(_state->queue.front());
    _state->queue.pop_front();
  } else {
    oEvent = Event{};
    oEvent.kind = _state->reading == 0 ? Event::Kind::AllEnded : Event::Kind::Interrupted;
  }
  return Status::Ok();
}

void WorkerGroup::Signal(int iSignal) {
  const char request = static_cast<char>(iSignal);
  for (auto& w : _state->workers) {
    if (w->waited || !w->input.valid()) continue;
    if (w->writer.joinable()) w->writer.join();  // after its input: a worker reads that first
    WriteAll(w->input.get(), &request, 1);
    w->input.Reset();
  }
}

Status WorkerGroup::WaitAll(std::vector<int>& oExitCodes) {
  oExitCodes.clear();
  Status result;
  for (auto& w : _state->workers) {
    DWORD code = 0;
    if (::WaitForSingleObject(w->process.get(), INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(w->process.get(), &code)) {
      if (result.ok()) result = SystemFailure(LastError(), "worker", "cannot wait for a worker process");
      oExitCodes.push_back(-1);
      continue;
    }
    w->waited = true;
    if (w->writer.joinable()) w->writer.join();
    w->input.Reset();
    if (w->reader.joinable()) w->reader.join();
    oExitCodes.push_back(static_cast<int>(code));
  }
  return result;
}

Status TakeWorkerChannel(std::string& oInput, WorkerGroup::Send& oSend) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  char handle[8];
  if (!ReadAll(input, handle, sizeof handle) || !ReadFramed(input, oInput))
    return Failure(EPROTO, "worker", "no input came from the parent");
  std::uint64_t channel = 0;
  for (std::size_t i = 0; i < 8; ++i)
    channel |= static_cast<std::uint64_t>(static_cast<unsigned char>(handle[i])) << (8 * i);
  HANDLE output = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(channel));
  if (::GetFileType(output) != FILE_TYPE_PIPE)
    return Failure(EPROTO, "worker", "the parent's channel is no pipe");
  auto lock = std::make_shared<std::mutex>();
  oSend = [output, lock](std::string_view message) {
    if (message.size() > UINT32_MAX) return false;
    const std::string framed = Framed(message);
    std::lock_guard<std::mutex> hold(*lock);
    return WriteAll(output, framed.data(), framed.size());
  };
  // The parent's stop request: a byte with its number, or the end of the input when the parent is gone.
  std::thread([input] {
    char request = 0;
    DWORD read = 0;
    const bool said = ::ReadFile(input, &request, 1, &read, nullptr) && read == 1;
    RecordStopRequest(said && request == kInterruptRequest ? kInterruptRequest : kTerminationRequest);
  }).detach();
  return Status::Ok();
}

}  // namespace velos
