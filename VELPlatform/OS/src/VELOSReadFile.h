// Reading a small regular file whole: the back-end's part, shared by ReadRegularFile and ReadNativeFile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "VELOS.h"

namespace velos {

// The file at the native path `native`, named `shown` in the messages; one implementation per back-end.
Status ReadNative(const std::string& native, std::string_view shown, std::uint64_t maxBytes,
                  std::string& content);

}  // namespace velos
