// The process's surroundings: its environment, its executable, and the shared libraries it loads.
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "VELOSStatusText.h"
#include "VELOSSyscallsLinux.h"

namespace velos {

bool GetEnvironmentVariable(const std::string& name, std::string& value) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos) return false;
  const char* found = std::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

bool IsTerminal(int stream) {
  return (stream == 1 || stream == 2) && ::isatty(stream) == 1;
}

void FailWritesPastTheFileSizeLimit() {
  ::signal(SIGXFSZ, SIG_IGN);
}

Status ExecutablePath(std::string& nativePath) {
  std::string buffer(1024, '\0');
  for (;;) {
    const ssize_t n = sys::ProgramPath(buffer.data(), buffer.size());
    if (n < 0) return ErrnoFailure(errno, "/proc/self/exe", "cannot read the path of the running program");
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      nativePath = std::move(buffer);
      return Status::Ok();
    }
    if (buffer.size() > (1u << 20))
      return Failure(ENAMETOOLONG, "/proc/self/exe", "the program's path is too long");
    buffer.resize(buffer.size() * 2);
  }
}

Status LoadLibrary(const std::string& nativePath, void*& handle) {
  handle = nullptr;
  if (nativePath.empty()) return Failure(EINVAL, "\"\"", "an empty path names no library");
  if (nativePath.find('\0') != std::string::npos)
    return Failure(EINVAL, nativePath, "the path holds a NUL character");
  struct stat st {};
  if (sys::StatAt(AT_FDCWD, nativePath.c_str(), &st, 0) != 0)
    return ErrnoFailure(errno, nativePath, "cannot load the library");
  // A bare name would make dlopen search the library path; the caller means the file it named.
  const std::string path = nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath;
  // Kept for the life of the process: a library registers itself on load and is never unloaded.
  void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (loaded == nullptr) {
    const char* reason = ::dlerror();
    return Failure(ENOEXEC, nativePath,
                   std::string("cannot load the library: ") + (reason ? reason : "unknown reason"));
  }
  handle = loaded;
  return Status::Ok();
}

void* FindSymbol(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return ::dlsym(handle, name);
}

}  // namespace velos
