/*
 * Starts plmbatch as a child process and turns its end into a number. Both starters return a
 * process id, which WaitProgram needs to collect the exit status. One uses posix_spawn; the other
 * forks, to set the resource limit in the child alone.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace reliability {

pid_t StartProgram(std::vector<std::string> iArguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string exe = PLMBATCH_EXE;
  // The pointers lead into exe and iArguments, which must stay unchanged until the spawn.
  std::vector<char*> argv{exe.data()};
  for (std::string& argument : iArguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, PLMBATCH_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

pid_t StartProgramUnderFileSizeLimit(std::vector<std::string> iArguments, std::uint64_t iFileSizeBytes) {
  std::string exe = PLMBATCH_EXE;
  // Built before the fork, as allocating memory in the child of a threaded process could deadlock.
  std::vector<char*> argv{exe.data()};
  for (std::string& argument : iArguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe after a fork, then the program.
  const int null = ::open("/dev/null", O_RDWR);
  for (int stream = 0; stream < 3; ++stream) ::dup2(null, stream);
  const struct rlimit limit = {iFileSizeBytes, iFileSizeBytes};
  ::signal(SIGXFSZ, SIG_DFL);
  // If either call fails the child exits with 127, which the caller learns only from WaitProgram.
  if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) ::execv(PLMBATCH_EXE, argv.data());
  ::_exit(127);
}

int WaitProgram(pid_t iPid) {
  int status = 0;
  while (::waitpid(iPid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace reliability
