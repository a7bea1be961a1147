// Reading regular files: the back-end's part (a stream of blocks), shared by ReadRegularFile, ReadNativeFile
// and SameContent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos {

// A regular file open for reading, a block at a time; one implementation per back-end. Closed when it goes.
class ReadStream {
 public:
  ReadStream();
  ~ReadStream();
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  // Opens what the native path `native` names (`shown` in messages), without waiting on a pipe or a device;
  // with `followLinks` false a symbolic link at the path is not opened. `regular` tells whether it is a
  // regular file (only then is the stream open), with its size.
  Status Open(const std::string& native, std::string_view shown, bool followLinks, bool& regular,
              std::uint64_t& size);
  // Up to `capacity` bytes into `buffer`; `read` is 0 at the end.
  Status Read(char* buffer, std::size_t capacity, std::size_t& read);

 private:
  struct Handle;  // the back-end's open file
  std::unique_ptr<Handle> _handle;
  std::string _shown;
};

}  // namespace velos
