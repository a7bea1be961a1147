// VELString: narrow (UTF-8) text, used for catalog keys, catalog names and other ASCII identifiers.
#pragma once

#include <string>

#include "VELSystemExport.h"

class VEL_SYSTEM_EXPORT VELString {
 public:
  VELString() = default;
  VELString(const char* iText) : _text(iText ? iText : "") {}
  explicit VELString(std::string iText) : _text(std::move(iText)) {}

  const char* CastToCharPtr() const { return _text.c_str(); }
  const std::string& Str() const { return _text; }
  int GetLengthInByte() const { return static_cast<int>(_text.size()); }
  int IsEmpty() const { return _text.empty() ? 1 : 0; }
  bool operator==(const VELString& iOther) const { return _text == iOther._text; }

 private:
  std::string _text;
};
