/*
 * Builds and parses the names of temporary files. TempNameOf writes the creator's process id after
 * the prefix, and CreatorOf reads it back, giving 0 unless prefix, positive id and dash are all
 * there.
 */
#include "VELOSTemporaries.h"

#include <charconv>
#include <climits>

#include "VELOS.h"

namespace velos {
namespace {

constexpr std::string_view kPrefix = ".plmbatch-tmp-";

}  // namespace

const char* TempPrefix() {
  return kPrefix.data();
}

std::string TempNameOf(unsigned long pid, std::uint64_t bits) {
  char random[17];
  // Lowest four bits first: bits 0x1F gives "f1" and then fourteen zeros.
  for (int i = 0; i < 16; ++i) random[i] = "0123456789abcdef"[(bits >> (4 * i)) & 0xF];
  random[16] = '\0';
  std::string name(kPrefix);
  name += std::to_string(pid);
  name += '-';
  name += random;
  return name;
}

unsigned long CreatorOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-') return 0;
  // Keeps the id positive when cast to pid_t, as kill takes 0 and below for process groups.
  if (pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<unsigned long>(pid);
}

}  // namespace velos
