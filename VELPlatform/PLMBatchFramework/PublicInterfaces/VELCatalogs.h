// Message catalogs: the texts of numbered messages and of keyed messages, in the chosen language.
//
// Catalog files are UTF-8 text, one message a line, "number = text" or "key = text", "#" starting a comment;
// a parameter stands in a text as /p1 (also /p2 ... for more). The English texts are compiled in, so the
// platform works with no file installed; files of a folder (<lang>/<catalog>.cat) override or add texts.
// A message with no text anywhere renders as "Message <number> /p1" (or the key), never as nothing.
#pragma once

#include <string>
#include <vector>

#include "PLMBatchFrameworkExport.h"
#include "VELString.h"
#include "VELUnicodeString.h"

// The batch framework's message `iNumber` with its parameters (iCount of them at iParameters).
VEL_BATCH_EXPORT VELUnicodeString read_errmsg(int iNumber, int iCount, const VELUnicodeString* iParameters);

// The text of `iKey` in catalog `iCatalog`, with its parameters (iParameters may be null when iCount is 0).
VEL_BATCH_EXPORT VELUnicodeString read_catalog(const VELString& iKey, const VELString& iCatalog,
                                               const VELUnicodeString* iParameters, int iCount);

struct VELRenderedMessage {
  int number = 0;
  VELUnicodeString parameter;  // the first parameter, "" when none
  VELUnicodeString text;
};

class VEL_BATCH_EXPORT VELCatalogs {
 public:
  // "en" (the default) or "fr"; another language falls back to English. Answers false for an unknown one.
  static bool SetLanguage(const std::string& iLanguage);
  static std::string GetLanguage();
  // Reads the catalog files of a folder (native path) laid out as <lang>/<catalog>.cat; answers how many
  // files were read, -1 when the folder cannot be read.
  static int LoadDirectory(const std::string& iNativeFolder);
  // True when the catalog has a text for the key (compiled in or loaded) in the current language.
  static bool HasKey(const VELString& iKey, const VELString& iCatalog);
  // The numbered messages this thread rendered with read_errmsg since the last call, in order.
  static std::vector<VELRenderedMessage> TakeRendered();
};
