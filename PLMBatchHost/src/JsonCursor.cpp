/*
 * Reads a JSON object piece by piece from a source, holding one block of it and the value at hand
 * instead of the whole text. The caller begins the object, then alternates NextKey with Value, or
 * with BeginArray and NextElement until that returns false, and ends with AtEnd. Values come out
 * as raw JSON text. The first error is kept and stops further reading, so a false from NextKey or
 * NextElement means either the end or a failure, which Failed() tells apart.
 */
#include "JsonCursor.h"

#include <cstring>

#include <nlohmann/json.hpp>

namespace plmbatch {
namespace {

constexpr std::size_t kBlock = 1 << 16;

class InMemory : public ReportSource {
 public:
  explicit InMemory(std::string iText) : _text(std::move(iText)) {}
  bool Read(char* oBuffer, std::size_t iCapacity, std::size_t& oRead, std::string&) override {
    oRead = std::min(iCapacity, _text.size() - _at);
    std::memcpy(oBuffer, _text.data() + _at, oRead);
    _at += oRead;
    return true;
  }

 private:
  std::string _text;
  std::size_t _at = 0;
};

bool IsBlank(int iByte) {
  return iByte == ' ' || iByte == '\n' || iByte == '\r' || iByte == '\t';
}

}  // namespace

std::unique_ptr<ReportSource> TextSource(std::string iText) {
  return std::make_unique<InMemory>(std::move(iText));
}

JsonCursor::JsonCursor(ReportSource& ioSource, int iDeepest)
    : _source(ioSource), _deepest(iDeepest), _buffer(new char[kBlock]) {}

// Keeps the first reason, since later failures mostly follow from it, and returns false so that
// callers can return it directly.
bool JsonCursor::Fail(const std::string& iWhy) {
  if (_error.empty()) _error = iWhy;
  return false;
}

// At least one byte to read at _at, unless the source ended (or failed: Failed()).
bool JsonCursor::Fill() {
  if (_at < _size) return true;
  if (_ended || Failed()) return false;
  // The buffer is used again from its start, so bytes already passed are gone and pointers into it
  // do not outlive a call.
  _at = 0;
  _size = 0;
  std::string error;
  if (!_source.Read(_buffer.get(), kBlock, _size, error)) return Fail(error.empty() ? "unreadable" : error);
  // A successful read of zero bytes is the end of the source; a short read is not.
  _ended = _size == 0;
  return !_ended;
}

int JsonCursor::Peek() {
  while (Fill()) {
    // The cast keeps a byte such as 0xFF from looking like the -1 that marks the end.
    if (!IsBlank(_buffer[_at])) return static_cast<unsigned char>(_buffer[_at]);
    ++_at;
  }
  return -1;
}

bool JsonCursor::Take(char iExpected, const char* iWhere) {
  if (Peek() != static_cast<unsigned char>(iExpected))
    return Fail(std::string("no '") + iExpected + "' " + iWhere);
  ++_at;
  return true;
}

// The text of one value, its containers counted from iAbove (those it lies in) and none deeper than allowed.
// Only strings and brackets are followed here: the text is parsed on its own afterwards.
bool JsonCursor::TakeValue(std::string& oText, int iAbove) {
  oText.clear();
  const int first = Peek();
  if (first < 0) return Fail("ends early");
  if (first != '"' && first != '{' && first != '[') {
    // A number or word has no closing mark: it runs up to a blank, a comma, a closing bracket or
    // the end. Finding none of its bytes, as after the comma in "[1,]", is an error.
    while (Fill() && !IsBlank(_buffer[_at]) && std::strchr(",]}", _buffer[_at]) == nullptr)
      oText += _buffer[_at++];
    return !Failed() && (!oText.empty() || Fail("no value"));
  }
  int depth = 0;
  bool inString = false, escaped = false;
  do {
    if (!Fill()) return Fail("ends early");
    // The run of bytes that change nothing (within a string, or between brackets) is copied at once.
    const char* start = _buffer.get() + _at;
    const char* end = _buffer.get() + _size;
    const char* p = start;
    if (inString && !escaped) {
      while (p < end && *p != '"' && *p != '\\') ++p;
    } else if (!inString) {
      while (p < end && *p != '"' && *p != '{' && *p != '[' && *p != '}' && *p != ']') ++p;
    }
    oText.append(start, p);
    _at += static_cast<std::size_t>(p - start);
    // The block ended within the value. The loop goes on with the next block, and depth, inString
    // and escaped carry over, so a string or an escape may be split between two.
    if (p == end) continue;
    const char c = *p;
    oText += c;
    ++_at;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // With a limit of 3, an array element (iAbove 2) may be an object, but an object inside that
      // one makes 4 and fails.
      if (iAbove + ++depth > _deepest) return Fail("nests deeper than a report");
    } else {
      --depth;
    }
  } while (depth > 0 || inString);
  return true;
}

bool JsonCursor::BeginObject() {
  _firstMember = true;
  return Take('{', "to begin the report");
}

bool JsonCursor::NextKey(std::string& oKey) {
  const int next = Peek();
  if (next == '}') {
    ++_at;
    return false;
  }
  // The comma is taken before a name, so "{,", a missing comma and a comma just before "}" all
  // fail.
  if (!_firstMember && !Take(',', "between two members")) return false;
  _firstMember = false;
  std::string text;
  if (Peek() != '"' || !TakeValue(text, 1)) return Fail("a member without a name");
  // Parsed without exceptions: bad text gives a discarded value, which is no string. Parsing also
  // resolves escapes, so the caller compares plain names.
  const nlohmann::json key = nlohmann::json::parse(text, nullptr, false);
  if (!key.is_string()) return Fail("a member's name is no text");
  oKey = key.get<std::string>();
  return Take(':', "after a member's name");
}

bool JsonCursor::Value(std::string& oText) {
  return TakeValue(oText, 1);
}

// False is no error here: the bracket test consumes nothing but blanks, so the caller can still
// take the member with Value.
bool JsonCursor::BeginArray() {
  if (Peek() != '[') return false;
  ++_at;
  _firstElement = true;
  return true;
}

bool JsonCursor::NextElement(std::string& oText) {
  if (Peek() == ']') {
    ++_at;
    return false;
  }
  if (!_firstElement && !Take(',', "between two elements")) return false;
  _firstElement = false;
  // Two containers lie around an element: the report's object and this array.
  return TakeValue(oText, 2);
}

bool JsonCursor::AtEnd() {
  // Blanks may follow the report, anything else may not. Peek also gives -1 after a failed read,
  // hence the second test.
  return Peek() < 0 && !Failed();
}

}  // namespace plmbatch
