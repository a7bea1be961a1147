// The batch trace: formats one line per call and hands it to the chosen sink.
#include "VELTrace.h"

#include <cstdio>

#include "VELOS.h"

VELTrace BatchTrace;

namespace {

const char* KindWord(VELTrace::Kind iKind) {
  switch (iKind) {
    case VELTrace::Kind::Enter:
      return "ENTER";
    case VELTrace::Kind::Leave:
      return "LEAVE";
    case VELTrace::Kind::Log:
      return "LOG";
    case VELTrace::Kind::Warning:
      return "WARNING";
    case VELTrace::Kind::Error:
      return "ERROR";
  }
  return "LOG";
}

// The formatted text; a line break inside it is written as the two characters \n so that one call stays
// one line.
__attribute__((format(printf, 1, 0))) std::string FormatText(const char* iFormat, std::va_list iArguments) {
  if (!iFormat) return {};
  std::va_list measure;
  va_copy(measure, iArguments);
  const int length = std::vsnprintf(nullptr, 0, iFormat, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), iFormat, iArguments);
  text.resize(static_cast<std::size_t>(length));
  std::string line;
  line.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  return line;
}

}  // namespace

VELTrace::VELTrace() = default;
VELTrace::~VELTrace() = default;

void VELTrace::SendToStandardError() {
  std::lock_guard<std::mutex> lock(_mutex);
  _file.reset();
  _sink = Sink::StandardError;
}

bool VELTrace::SendToFile(const std::string& iNativePath) {
  // Appends, so that an existing trace file is never lost; the same bytes on every system, "\n" ending
  // each line.
  auto file = std::make_unique<velos::AppendFile>();
  if (!file->Open(iNativePath).ok()) return false;
  std::lock_guard<std::mutex> lock(_mutex);
  _file = std::move(file);
  _sink = Sink::File;
  return true;
}

void VELTrace::SendToBuffer() {
  std::lock_guard<std::mutex> lock(_mutex);
  _file.reset();
  _buffer.clear();
  _sink = Sink::Buffer;
}

std::vector<std::string> VELTrace::TakeBuffer() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<std::string> lines;
  lines.swap(_buffer);
  return lines;
}

void VELTrace::Write(Kind iKind, const char* iFormat, std::va_list iArguments) {
  if (!_active) return;
  std::string line = KindWord(iKind);
  line += ' ';
  line += FormatText(iFormat, iArguments);
  std::lock_guard<std::mutex> lock(_mutex);
  switch (_sink) {
    case Sink::Buffer:
      _buffer.push_back(std::move(line));
      break;
    case Sink::File:
      line += '\n';
      // A trace that cannot be written loses its line: the run it observes goes on as it would.
      (void)_file->Append(line);
      break;
    case Sink::StandardError:
      line += '\n';
      std::fputs(line.c_str(), stderr);
      break;
  }
}
