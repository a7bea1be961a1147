// Worker processes on POSIX: a fork per worker, a pipe from each to the parent carrying length-prefixed
// messages, and poll over the pipes in the parent.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "VELOSStatusText.h"
#include "VELOSUniqueFd.h"

namespace velos {
namespace {

constexpr std::size_t kHeader = 4;  // the length of a message, little-endian, before its bytes

bool WriteAll(int iFd, const char* iBytes, std::size_t iSize) {
  while (iSize > 0) {
    const ssize_t n = ::write(iFd, iBytes, iSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    iBytes += n;
    iSize -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendFramed(int iFd, std::string_view iMessage) {
  if (iMessage.size() > UINT32_MAX) return false;
  const auto length = static_cast<std::uint32_t>(iMessage.size());
  std::string framed(kHeader + iMessage.size(), '\0');
  for (std::size_t i = 0; i < kHeader; ++i) framed[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  std::memcpy(framed.data() + kHeader, iMessage.data(), iMessage.size());
  return WriteAll(iFd, framed.data(), framed.size());
}

// The bytes of one whole message at ioAt in iBuffer, ioAt moved past it; false while it is incomplete.
// The bytes before ioAt are dropped only once the buffer is read to its end, not for each message.
bool TakeMessage(std::string& ioBuffer, std::size_t& ioAt, std::string& oMessage) {
  if (ioBuffer.size() - ioAt < kHeader) return false;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < kHeader; ++i)
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(ioBuffer[ioAt + i])) << (8 * i);
  if (ioBuffer.size() - ioAt - kHeader < length) return false;
  oMessage.assign(ioBuffer, ioAt + kHeader, length);
  ioAt += kHeader + length;
  return true;
}

}  // namespace

struct WorkerGroup::State {
  struct Worker {
    pid_t pid = -1;
    UniqueFd pipe;       // the parent's reading end; invalid once the worker closed its end
    std::string buffer;  // bytes read, those from taken on not yet handed on
    std::size_t taken = 0;
    bool waited = false;
  };
  std::vector<Worker> workers;
};

WorkerGroup::WorkerGroup() : _state(std::make_unique<State>()) {}

WorkerGroup::~WorkerGroup() {
  for (State::Worker& w : _state->workers) {
    if (w.waited || w.pid <= 0) continue;
    ::kill(w.pid, SIGKILL);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool WorkerGroup::Available() {
  return true;
}

Status WorkerGroup::Start(const std::function<int(const Send&)>& iWork) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return ErrnoFailure(errno, "worker", "cannot make a pipe");
  UniqueFd reading(ends[0]), writing(ends[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return ErrnoFailure(errno, "worker", "cannot start a worker process");
  if (pid == 0) {
    // The worker: its own process group, killed with its parent, holding no other worker's pipe.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(128 + SIGKILL);
    reading.Reset();
    for (State::Worker& w : _state->workers) w.pipe.Reset();
    const int fd = writing.get();
    const int code = iWork([fd](std::string_view message) { return SendFramed(fd, message); });
    ::_exit(code);
  }
  ::setpgid(pid, pid);  // as the worker does, so that no signal to the parent's group reaches it meanwhile
  State::Worker worker;
  worker.pid = pid;
  worker.pipe = std::move(reading);
  _state->workers.push_back(std::move(worker));
  return Status::Ok();
}

Status WorkerGroup::Next(Event& oEvent) {
  oEvent = Event{};
  for (;;) {
    std::vector<pollfd> polled;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < _state->workers.size(); ++i) {
      State::Worker& w = _state->workers[i];
      std::string message;
      if (TakeMessage(w.buffer, w.taken, message)) {
        oEvent.kind = Event::Kind::Message;
        oEvent.worker = static_cast<int>(i);
        oEvent.message = std::move(message);
        return Status::Ok();
      }
      if (w.pipe.valid()) {
        polled.push_back({w.pipe.get(), POLLIN, 0});
        owners.push_back(i);
      }
    }
    if (polled.empty()) {
      oEvent.kind = Event::Kind::AllEnded;
      return Status::Ok();
    }
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) {
        oEvent.kind = Event::Kind::Interrupted;
        return Status::Ok();
      }
      return ErrnoFailure(errno, "workers", "cannot wait for the workers");
    }
    for (std::size_t k = 0; k < polled.size(); ++k) {
      if (polled[k].revents == 0) continue;
      State::Worker& w = _state->workers[owners[k]];
      w.buffer.erase(0, w.taken);  // the messages handed on
      w.taken = 0;
      char chunk[65536];
      const ssize_t n = ::read(w.pipe.get(), chunk, sizeof chunk);
      if (n > 0) {
        w.buffer.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        w.pipe.Reset();  // the worker ended its sending (a message it left incomplete is dropped)
      }
    }
  }
}

void WorkerGroup::Signal(int iSignal) {
  for (const State::Worker& w : _state->workers)
    if (!w.waited && w.pid > 0) ::kill(w.pid, iSignal);
}

Status WorkerGroup::WaitAll(std::vector<int>& oExitCodes) {
  oExitCodes.clear();
  Status result;
  for (State::Worker& w : _state->workers) {
    int status = 0;
    pid_t done;
    do done = ::waitpid(w.pid, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done < 0) {
      if (result.ok()) result = ErrnoFailure(errno, "worker", "cannot wait for a worker process");
      oExitCodes.push_back(-1);
      continue;
    }
    w.waited = true;
    oExitCodes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return result;
}

// A worker here is a copy of the running process (Start): the program is never started again for it.
bool WorkerGroup::ProgramsAvailable() {
  return false;
}

Status WorkerGroup::StartProgram(const std::vector<std::string>&, const std::string&) {
  return Failure(ENOTSUP, "worker", "workers are copies of the running process here");
}

Status TakeWorkerChannel(std::string&, WorkerGroup::Send&) {
  return Failure(ENOTSUP, "worker", "workers are copies of the running process here");
}

}  // namespace velos
