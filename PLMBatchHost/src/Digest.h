// SHA-256 of bytes given in pieces: what tells one run of a batch from another in its report, and one read
// of a file from the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plmbatch {

class Digest {
 public:
  Digest();
  void Add(std::string_view iBytes);
  // A text added with its length first, so that two pieces never read as one.
  void AddField(std::string_view iText);
  void AddNumber(std::uint64_t iNumber);
  // The digest of all that was added, as 64 lower-case hexadecimal digits; the object is spent.
  std::string Hex();

 private:
  void Block(const unsigned char* iBlock);
  std::array<std::uint32_t, 8> _state;
  std::array<unsigned char, 64> _pending{};
  std::size_t _pendingSize = 0;
  std::uint64_t _length = 0;  // bytes added
};

// The digest of one text.
std::string DigestOf(std::string_view iBytes);

}  // namespace plmbatch
