// Reading regular files over each back-end's ReadStream: a small file whole, by a Windows path of the drive
// map or by a native path, and the comparison of two files' bytes.
#include "VELOSReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "VELOSStatusText.h"

namespace velos {
namespace {

constexpr std::size_t kBlock = 65536;

Status ReadWhole(const std::string& native, std::string_view shown, std::uint64_t maxBytes,
                 std::string& content) {
  content.clear();
  ReadStream stream;
  bool regular = false;
  std::uint64_t size = 0;
  Status status = stream.Open(native, shown, /*followLinks=*/true, regular, size);
  if (!status.ok()) return status;
  if (!regular) return Failure(EINVAL, shown, "is not a regular file");
  if (size > maxBytes) return Failure(EFBIG, shown, "is too large");
  // The size may change while it is read: never more than the limit, and one byte past it says so.
  char buffer[kBlock];
  for (;;) {
    std::size_t n = 0;
    status = stream.Read(buffer, sizeof buffer, n);
    if (!status.ok()) return status;
    if (n == 0) break;
    if (content.size() + n > maxBytes) {
      content.clear();
      return Failure(EFBIG, shown, "is too large");
    }
    content.append(buffer, n);
  }
  return Status::Ok();
}

}  // namespace

Status ReadRegularFile(std::string_view windowsPath, std::uint64_t maxBytes, std::string& content) {
  content.clear();
  std::string native;
  Status status = ToNative(windowsPath, native);
  if (!status.ok()) return status;
  return ReadWhole(native, windowsPath, maxBytes, content);
}

Status ReadNativeFile(const std::string& nativePath, std::uint64_t maxBytes, std::string& content) {
  return ReadWhole(nativePath, nativePath, maxBytes, content);
}

NativeFileReader::NativeFileReader() = default;
NativeFileReader::~NativeFileReader() = default;

Status NativeFileReader::Open(const std::string& nativePath, std::uint64_t maxBytes) {
  _stream = std::make_unique<ReadStream>();
  _path = nativePath;
  bool regular = false;
  std::uint64_t size = 0;
  Status status = _stream->Open(nativePath, nativePath, /*followLinks=*/true, regular, size);
  if (status.ok() && !regular) status = Failure(EINVAL, nativePath, "is not a regular file");
  if (status.ok() && size > maxBytes) status = Failure(EFBIG, nativePath, "is too large");
  if (!status.ok()) _stream.reset();
  _left = maxBytes;
  return status;
}

Status NativeFileReader::Read(char* buffer, std::size_t capacity, std::size_t& read) {
  read = 0;
  if (!_stream) return Failure(EBADF, _path, "cannot read the file");
  // One byte past the limit tells a file that grew beyond it.
  const std::size_t asked =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity, _left == 0 ? 1 : _left));
  Status status = _stream->Read(buffer, asked, read);
  if (!status.ok()) return status;
  if (read > _left) {
    read = 0;
    return Failure(EFBIG, _path, "is too large");
  }
  _left -= read;
  return Status::Ok();
}

Status SameContent(std::string_view windowsPathA, std::string_view windowsPathB, bool& same) {
  same = false;
  std::string nativeA, nativeB;
  Status status = ToNative(windowsPathA, nativeA);
  if (status.ok()) status = ToNative(windowsPathB, nativeB);
  if (!status.ok()) return status;
  ReadStream a, b;
  bool regularA = false, regularB = false;
  std::uint64_t sizeA = 0, sizeB = 0;
  status = a.Open(nativeA, windowsPathA, /*followLinks=*/true, regularA, sizeA);
  if (status.ok() && regularA) status = b.Open(nativeB, windowsPathB, /*followLinks=*/false, regularB, sizeB);
  if (!status.ok() || !regularA || !regularB || sizeA != sizeB) return status;
  auto blockA = std::make_unique<char[]>(kBlock), blockB = std::make_unique<char[]>(kBlock);
  for (;;) {
    std::size_t readA = 0, readB = 0;
    status = a.Read(blockA.get(), kBlock, readA);
    // The second is read to as many bytes as the first gave.
    for (std::size_t got = 0; status.ok() && readB < readA; readB += got) {
      status = b.Read(blockB.get() + readB, readA - readB, got);
      if (got == 0) break;
    }
    if (!status.ok()) return status;
    if (readA != readB || std::memcmp(blockA.get(), blockB.get(), readA) != 0) return Status::Ok();
    if (readA == 0) break;
  }
  same = true;
  return Status::Ok();
}

}  // namespace velos
