#!/usr/bin/env bash
# Fails when a source of the program outside the OS layer calls the operating system by itself: includes a
# system header, or opens, lists or changes a file without VELPlatform/OS. The program's sources are those
# of VELPlatform (but VELPlatform/OS, the door itself, and VELPlatform/TestSupport), of the provider
# (VELDataCompatibility) and of the host (PLMBatchHost); test folders (*/tests, tests/), the test fixtures,
# bench/ and fuzz/ build their trees and read their inputs as they need and are not covered.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(find VELPlatform VELDataCompatibility PLMBatchHost \
  \( -path VELPlatform/OS -o -path VELPlatform/TestSupport -o -name tests \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cpp.in' \) -print | sort)
[ "${#sources[@]}" -gt 0 ] || { echo "check-os-door: no sources found"; exit 1; }

# System headers: POSIX and Linux ones, Windows ones, and the C++ headers that open files by themselves.
headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<('
headers+='unistd|fcntl|dirent|dlfcn|poll|termios|pwd|grp|signal|spawn|glob|fnmatch|ftw|sys/[a-z_/]+|linux/[a-z_/]+'
headers+='|[Ww]indows|winbase|winnt|fileapi|handleapi|processthreadsapi|shlobj|shellapi|io|direct|process'
headers+=')\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(fstream|filesystem|csignal)>'
# Calls that open, list or change a file, or run a program, by themselves.
calls='(^|[^[:alnum:]_.>])(std::)?(fopen|freopen|tmpfile|popen|system|rename|mkdir|rmdir|unlink|opendir)[[:space:]]*\('
calls+='|std::(i|o)?fstream|std::filesystem|\b(CreateFile|DeleteFile|MoveFileEx?|FindFirstFile)[AW]?[[:space:]]*\('

failed=0
if grep -nE "$headers" "${sources[@]}"; then
  echo "check-os-door: the sources above include a system header; call VELPlatform/OS (VELOS.h) instead"
  failed=1
fi
if grep -nE "$calls" "${sources[@]}" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//'; then
  echo "check-os-door: the sources above open or change files by themselves; call VELPlatform/OS (VELOS.h)"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "check-os-door: ${#sources[@]} sources, none calls the system but through VELPlatform/OS"
exit "$failed"
