#include "VELOSStatusText.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace velos {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when none starts there.
size_t SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceLength(text, i);
    if (text[i] == '\0') {
      out += "\\0";
      ++i;
    } else if (length == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escaped;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

Status Failure(int code, std::string_view subject, std::string_view what) {
  std::string message = Printable(subject);
  message += ": ";
  message += what;
  return Status{code, std::move(message)};
}

Status ErrnoFailure(int error, std::string_view subject, std::string_view what) {
  char buffer[256];
#if defined(_WIN32)
  if (::strerror_s(buffer, sizeof buffer, error) != 0) buffer[0] = '\0';
  const char* systemText = buffer;
#else
  // GNU strerror_r: answers a pointer to the text, which may or may not be `buffer`.
  const char* systemText = ::strerror_r(error, buffer, sizeof buffer);
#endif
  std::string sentence(what);
  sentence += ": ";
  sentence += systemText;
  return Failure(error, subject, sentence);
}

}  // namespace velos
