// A JSON report read front to back without being held whole: its top-level members one by one, an array
// member one element at a time, each value handed over as its text (to be parsed on its own).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace plmbatch {

// The bytes of a report from its start.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  // Up to iCapacity bytes; oRead 0 at the end. False with oError when the bytes cannot be read.
  virtual bool Read(char* oBuffer, std::size_t iCapacity, std::size_t& oRead, std::string& oError) = 0;
};

// The whole text in memory, as a source.
std::unique_ptr<ReportSource> TextSource(std::string iText);

class JsonCursor {
 public:
  // iDeepest: how deep any value may nest, counted from the top-level object (1).
  JsonCursor(ReportSource& ioSource, int iDeepest);

  // The top-level object: '{' first, then its members' keys (false after the last one, or on an error).
  bool BeginObject();
  bool NextKey(std::string& oKey);
  // The value of the member just keyed, as its text.
  bool Value(std::string& oText);
  // The value of the member just keyed as an array: false when it is none (on an error too); then its
  // elements' texts, false after the last one.
  bool BeginArray();
  bool NextElement(std::string& oText);
  // Nothing but blanks after the object.
  bool AtEnd();

  // Why the last call answered false, when it was not the end of the object or of the array.
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }

 private:
  bool Fill();
  int Peek();  // the next byte after blanks, -1 at the end
  bool Take(char iExpected, const char* iWhere);
  bool TakeValue(std::string& oText, int iDepth);
  bool Fail(const std::string& iWhy);

  ReportSource& _source;
  int _deepest;
  std::unique_ptr<char[]> _buffer;
  std::size_t _at = 0, _size = 0;
  bool _ended = false;
  bool _firstMember = true, _firstElement = true;
  std::string _error;
};

}  // namespace plmbatch
