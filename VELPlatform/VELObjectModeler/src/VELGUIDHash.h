// The name-to-identifier hash behind VELGUIDFromName, usable in constant expressions so that identifiers
// of the object modeler's own classes are constants (no initialisation order between libraries).
#pragma once

#include <cstdint>
#include <string_view>

#include "VELGUID.h"

namespace qzy::internal {

constexpr std::uint64_t Fnv1a64(std::string_view iText, std::uint64_t iBasis) {
  std::uint64_t hash = iBasis;
  for (const char c : iText) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Spreads every input bit over the whole word (the splitmix64 finaliser).
constexpr std::uint64_t Mix64(std::uint64_t iValue) {
  iValue = (iValue ^ (iValue >> 30)) * 0xbf58476d1ce4e5b9ull;
  iValue = (iValue ^ (iValue >> 27)) * 0x94d049bb133111ebull;
  return iValue ^ (iValue >> 31);
}

// Two independent 64-bit hashes of the name, laid out as a name-based identifier (version 8, RFC variant).
constexpr VELGUID GuidFromName(std::string_view iName) {
  const std::uint64_t high = Mix64(Fnv1a64(iName, 0xcbf29ce484222325ull));
  const std::uint64_t low = Mix64(Fnv1a64(iName, 0x6c62272e07bb0142ull) ^ 0x9e3779b97f4a7c15ull);
  VELGUID guid{};
  guid.data1 = static_cast<std::uint32_t>(high >> 32);
  guid.data2 = static_cast<std::uint16_t>(high >> 16);
  guid.data3 = static_cast<std::uint16_t>((high & 0x0fffu) | 0x8000u);
  for (int i = 0; i < 8; ++i) guid.data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3fu) | 0x80u);
  return guid;
}

}  // namespace qzy::internal
