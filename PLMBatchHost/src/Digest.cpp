/*
 * Computes SHA-256 over bytes that arrive in pieces of any size. Add counts the bytes, keeps an
 * unfinished block of fewer than 64 in _pending and passes each full one to Block, which folds it
 * into _state. AddField and AddNumber encode their values and go through Add, and so does the
 * padding that Hex appends. Hex therefore changes the object and has to be the last call on it.
 */
#include "Digest.h"

#include <algorithm>
#include <cstring>

namespace plmbatch {
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// iBits must lie between 1 and 31, because a 32-bit value shifted by 32 is undefined; Block passes
// 2 to 25.
std::uint32_t Rotated(std::uint32_t iValue, int iBits) {
  return (iValue >> iBits) | (iValue << (32 - iBits));
}

}  // namespace

Digest::Digest()
    : _state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void Digest::Block(const unsigned char* iBlock) {
  std::uint32_t w[64];
  // Shifts put each word together with its first byte highest, so the digest does not depend on
  // the machine's byte order. The bytes are widened before the shift, as a plain int could
  // overflow at 24 bits.
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{iBlock[4 * i]} << 24 | std::uint32_t{iBlock[4 * i + 1]} << 16 |
           std::uint32_t{iBlock[4 * i + 2]} << 8 | std::uint32_t{iBlock[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotated(w[i - 15], 7) ^ Rotated(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotated(w[i - 2], 17) ^ Rotated(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3], e = _state[4], f = _state[5],
                g = _state[6], h = _state[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        h + (Rotated(e, 6) ^ Rotated(e, 11) ^ Rotated(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 =
        (Rotated(a, 2) ^ Rotated(a, 13) ^ Rotated(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::uint32_t worked[8] = {a, b, c, d, e, f, g, h};
  // Adding to the old state, modulo 2^32, instead of replacing it makes the result depend on the
  // blocks before this one.
  for (int i = 0; i < 8; ++i) _state[i] += worked[i];
}

void Digest::Add(std::string_view iBytes) {
  _length += iBytes.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(iBytes.data());
  std::size_t left = iBytes.size();
  // With 10 bytes pending, a piece of 100 gives 54 to complete the block; the other 46 become the
  // new pending bytes.
  if (_pendingSize > 0) {
    const std::size_t taken = std::min(left, _pending.size() - _pendingSize);
    std::memcpy(_pending.data() + _pendingSize, bytes, taken);
    _pendingSize += taken;
    bytes += taken;
    left -= taken;
    if (_pendingSize < _pending.size()) return;
    Block(_pending.data());
    _pendingSize = 0;
  }
  for (; left >= 64; bytes += 64, left -= 64) Block(bytes);
  std::memcpy(_pending.data(), bytes, left);
  _pendingSize = left;
}

// Eight bytes, highest first: the fixed width keeps neighbouring numbers apart, and it is also the
// form in which Hex must append the bit count.
void Digest::AddNumber(std::uint64_t iNumber) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(iNumber >> (56 - 8 * i));
  Add(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Without the lengths, "ab" then "c" would give the same digest as "a" then "bc".
void Digest::AddField(std::string_view iText) {
  AddNumber(iText.size());
  Add(iText);
}

std::string Digest::Hex() {
  // Taken before the padding, since Add counts the padding bytes in _length too.
  const std::uint64_t bits = _length * 8;
  Add(std::string_view("\x80", 1));
  while (_pendingSize != 56) Add(std::string_view("\0", 1));
  // These 8 bytes fill the block from 56 to 64, so Add runs the last Block and nothing stays
  // pending. After 3 bytes of data the padding is 0x80 and 52 zeros; after 60 it spills into a
  // second block.
  AddNumber(bits);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : _state)
    for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 0xf];
  return hex;
}

std::string DigestOf(std::string_view iBytes) {
  Digest digest;
  digest.Add(iBytes);
  return digest.Hex();
}

}  // namespace plmbatch
