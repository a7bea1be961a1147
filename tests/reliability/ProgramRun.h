// Runs of the real plmbatch program for the reliability tests: started with its output thrown away, waited
// for, or killed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

// Starts plmbatch with these arguments (after the program's name), standard input, output and error on
// /dev/null; its process id, or -1 when it cannot be started.
pid_t StartProgram(std::vector<std::string> iArguments);

// As StartProgram, under a limit of `iFileSizeBytes` on the size of the files it writes (ulimit -f), with
// the signal of that limit as the system sets it by default (it ends the process).
pid_t StartProgramUnderFileSizeLimit(std::vector<std::string> iArguments, std::uint64_t iFileSizeBytes);

// Waits for the program; its exit code, or -1 when a signal ended it.
int WaitProgram(pid_t iPid);

}  // namespace reliability
