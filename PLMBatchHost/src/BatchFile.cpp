/*
 * Turns the bytes of an XML batch file into a BatchFile, or into one located error message.
 * ReadBatchFile loads the bytes and hands them to ParseBatchText, which scans the raw text for
 * references it does not accept, lets pugixml parse it, and then has a Reader walk the element
 * tree and fill the BatchFile. Reader's methods answer false at the first fault, and that answer
 * travels up unchanged while Reader keeps the message. The LineTable built from the same text
 * turns offsets into the lines those messages name. After a failure the BatchFile may be filled in
 * part.
 */
#include "BatchFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <iterator>

#include <pugixml.hpp>

#include "Digest.h"
#include "HostPaths.h"
#include "HostText.h"
#include "ShownText.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

// Turns byte offsets of the parsed text into 1-based line numbers.
class LineTable {
 public:
  explicit LineTable(const std::string& iText) {
    for (std::size_t i = 0; i < iText.size(); ++i)
      if (iText[i] == '\n') _breaks.push_back(i);
  }
  int LineOf(std::ptrdiff_t iOffset) const {
    if (iOffset < 0) return 0;
    auto it = std::lower_bound(_breaks.begin(), _breaks.end(), static_cast<std::size_t>(iOffset));
    return static_cast<int>(std::distance(_breaks.begin(), it)) + 1;
  }

 private:
  std::vector<std::size_t> _breaks;
};

// The element children of a node, in order.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& iNode) {
  std::vector<pugi::xml_node> elements;
  for (const pugi::xml_node& child : iNode.children())
    if (child.type() == pugi::node_element) elements.push_back(child);
  return elements;
}

// An element's name as messages show it: in its angle brackets.
std::string Element(const std::string& iName) {
  return "<" + iName + ">";
}

bool StartsWith(const std::string& iText, std::size_t iAt, const char* iPrefix) {
  return iText.compare(iAt, std::char_traits<char>::length(iPrefix), iPrefix) == 0;
}

// XML's five entities and numeric references are the only references a batch file may hold: another one
// (declared in a DOCTYPE or not) would be kept as literal text. Comments, CDATA sections, processing
// instructions and the DOCTYPE itself are skipped. Answers the offset of the first other reference, or npos.
std::size_t FirstUnknownReference(const std::string& iText, std::string& oReference) {
  static const char* const kEnds[][2] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
  for (std::size_t i = 0; i < iText.size(); ++i) {
    bool skipped = false;
    for (const auto& [open, close] : kEnds) {
      if (!StartsWith(iText, i, open)) continue;
      const std::size_t end = iText.find(close, i);
      // Leaves i on the last character of the closing mark, and the loop's ++i steps past it. In
      // "<!--a-->b" the close is found at 5, so i becomes 5 + 3 - 1 = 7 and the scan goes on at 8.
      // An unclosed section ends the scan, and the parser is left to report it.
      i = end == std::string::npos ? iText.size() : end + std::char_traits<char>::length(close) - 1;
      skipped = true;
      break;
    }
    if (skipped) continue;
    if (StartsWith(iText, i, "<!DOCTYPE")) {
      // Up to the '>' that closes it, past an internal subset in brackets.
      const std::size_t bracket = iText.find_first_of("[>", i);
      std::size_t end = bracket;
      if (bracket != std::string::npos && iText[bracket] == '[') end = iText.find("]", bracket);
      if (end != std::string::npos) end = iText.find('>', end);
      i = end == std::string::npos ? iText.size() : end;
      continue;
    }
    if (iText[i] != '&') continue;
    const std::size_t semicolon = iText.find(';', i);
    // A ';' more than 32 characters on is not taken as the end of this reference. The name is then
    // the '&' and up to 7 characters after it, which matches nothing known, so the message shows
    // where the loose '&' stands.
    const std::string name = semicolon == std::string::npos || semicolon - i > 32
                                 ? iText.substr(i, 8)
                                 : iText.substr(i + 1, semicolon - i - 1);
    bool known = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
    if (!known && name.size() > 1 && name[0] == '#') {
      // For "#x41" the digits are "41" and must be hexadecimal, for "#65" they are "65" and must
      // be decimal. "#" and "#x" have none and are refused. Whether the number names a valid
      // character is not looked at.
      const bool hex = name[1] == 'x';
      const std::string digits = name.substr(hex ? 2 : 1);
      known = !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](unsigned char c) {
        return hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
      });
    }
    if (!known) {
      oReference = semicolon == std::string::npos || semicolon - i > 32 ? name : "&" + name + ";";
      return i;
    }
  }
  return std::string::npos;
}

// A list of name patterns separated by ';', blanks around each ignored. False when it holds a ','.
bool SplitPatterns(const std::string& iText, std::vector<std::string>& oPatterns) {
  if (iText.find(',') != std::string::npos) return false;
  std::size_t from = 0;
  // For " *.model ; ;*.exp" the parts end at 9, at 11 and at the end of the text: the first is
  // trimmed to "*.model", the blank second is dropped, and the third gives "*.exp". An empty text
  // gives no pattern and is no failure.
  while (from <= iText.size()) {
    std::size_t end = iText.find(';', from);
    if (end == std::string::npos) end = iText.size();
    const std::size_t first = iText.find_first_not_of(" \t", from);
    if (first != std::string::npos && first < end) {
      const std::size_t last = iText.find_last_not_of(" \t", end - 1);
      oPatterns.push_back(iText.substr(first, last - first + 1));
    }
    from = end + 1;
  }
  return true;
}

// Reads the element tree for ParseBatchText and checks it on the way. It holds the LineTable by
// reference, so the table must outlive it.
class Reader {
 public:
  Reader(const std::string& iPath, const LineTable& iLines) : _path(iPath), _lines(iLines) {}

  // Only the first fault is kept. It answers false so that a caller can report and leave in one
  // statement.
  bool Fail(const pugi::xml_node& iNode, const std::string& iWhat) {
    if (_error.empty()) _error = _path + ":" + std::to_string(Line(iNode)) + ": " + iWhat;
    return false;
  }
  int Line(const pugi::xml_node& iNode) const { return _lines.LineOf(iNode.offset_debug()); }
  const std::string& Error() const { return _error; }

  // Every attribute of the element must be one of iAllowed.
  bool OnlyAttributes(const pugi::xml_node& iNode, std::initializer_list<const char*> iAllowed) {
    for (const pugi::xml_attribute& a : iNode.attributes()) {
      bool known = std::any_of(iAllowed.begin(), iAllowed.end(),
                               [&](const char* name) { return std::string(name) == a.name(); });
      if (!known) return Fail(iNode, HostText("File.UnknownAttribute", {a.name(), Element(iNode.name())}));
    }
    return true;
  }

  // An attribute that is there but empty passes; callers that need a value test for that
  // themselves.
  bool Required(const pugi::xml_node& iNode, const char* iName, std::string& oValue) {
    pugi::xml_attribute a = iNode.attribute(iName);
    if (!a) return Fail(iNode, HostText("File.NeedsAttribute", {Element(iNode.name()), iName}));
    oValue = a.value();
    return true;
  }

  bool YesNo(const pugi::xml_node& iNode, const char* iName, bool& ioValue) {
    pugi::xml_attribute a = iNode.attribute(iName);
    // A missing attribute leaves ioValue as it came, so the default already in it stands.
    if (!a) return true;
    std::string v = a.value();
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    if (v == "yes" || v == "1" || v == "true") {
      ioValue = true;
    } else if (v == "no" || v == "0" || v == "false") {
      ioValue = false;
    } else {
      return Fail(iNode, HostText("File.YesOrNo", {iName, a.value()}));
    }
    return true;
  }

  // "modified": yes or no (as YesNo reads them), or auto.
  bool ModifiedFlag(const pugi::xml_node& iNode, Modified& ioValue) {
    // As in YesNo, a missing attribute changes nothing; a caller that must tell missing from
    // written has to look for the attribute itself.
    pugi::xml_attribute a = iNode.attribute("modified");
    if (!a) return true;
    std::string v = a.value();
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    if (v == "auto") {
      ioValue = Modified::Auto;
    } else if (v == "yes" || v == "1" || v == "true") {
      ioValue = Modified::Yes;
    } else if (v == "no" || v == "0" || v == "false") {
      ioValue = Modified::No;
    } else {
      return Fail(iNode, HostText("File.Modified", {a.value()}));
    }
    return true;
  }

  // The element's text; child elements are not allowed in it.
  bool Text(const pugi::xml_node& iNode, std::string& oText) {
    // Text and CDATA pieces are joined in order, so a comment in the middle of a path does not cut
    // it. Blanks around the text are not trimmed here.
    oText.clear();
    for (const pugi::xml_node& child : iNode.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        oText += child.value();
      } else if (child.type() == pugi::node_element) {
        return Fail(child, HostText("File.NotAllowedIn", {Element(child.name()), Element(iNode.name())}));
      }
    }
    return true;
  }

  // A container element holds only elements (and comments or blank text).
  bool NoStrayText(const pugi::xml_node& iNode) {
    for (const pugi::xml_node& child : iNode.children()) {
      if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
          std::string(child.value()).find_first_not_of(" \t\r\n") != std::string::npos)
        return Fail(iNode, HostText("File.StrayText", {Element(iNode.name())}));
    }
    return true;
  }

  // Reads a <Tag> with its <Value> children. No value at all is accepted, so users of oTag.values
  // must test for an empty list before taking values[0]; two or more are accepted just for the
  // tags IsMultiValueTag names.
  bool ReadTag(const pugi::xml_node& iNode, TagSetting& oTag) {
    if (!OnlyAttributes(iNode, {"name"}) || !Required(iNode, "name", oTag.name) || !NoStrayText(iNode))
      return false;
    if (oTag.name.empty()) return Fail(iNode, HostText("File.TagName"));
    oTag.line = Line(iNode);
    for (const pugi::xml_node& child : Elements(iNode)) {
      if (std::string(child.name()) != "Value")
        return Fail(child, HostText("File.UseValue", {Element(child.name())}));
      if (!OnlyAttributes(child, {})) return false;
      std::string value;
      if (!Text(child, value)) return false;
      oTag.values.push_back(value);
    }
    if (oTag.values.size() > 1 && !IsMultiValueTag(oTag.name))
      return Fail(iNode, HostText("File.OneValue", {oTag.name, std::to_string(oTag.values.size())}));
    return true;
  }

  // Reads one <Input> or <Output>; iInput decides which attributes and children are allowed. <Tag>
  // fits both, <Document> and <Folder> the input, <MappingTree> the output, and a child on the
  // wrong side is refused like an unknown one.
  bool ReadSide(const pugi::xml_node& iNode, bool iInput, ProviderSide& oSide) {
    if (oSide.present) return Fail(iNode, HostText("File.OnlyOne", {Element(iNode.name())}));
    oSide.present = true;
    oSide.line = Line(iNode);
    if (iInput ? !OnlyAttributes(iNode, {"provider"}) : !OnlyAttributes(iNode, {"provider", "save"}))
      return false;
    if (!Required(iNode, "provider", oSide.provider) || !NoStrayText(iNode)) return false;
    if (oSide.provider.empty()) return Fail(iNode, HostText("File.NeedsProvider", {Element(iNode.name())}));
    // Found on an output side only, since the attribute check above refuses "save" on an input;
    // without it the struct's Provider mode stays.
    if (pugi::xml_attribute save = iNode.attribute("save")) {
      std::string mode = save.value();
      if (mode == "provider") {
        oSide.save = SaveMode::Provider;
      } else if (mode == "host") {
        oSide.save = SaveMode::Host;
      } else {
        return Fail(iNode, HostText("File.SaveMode", {mode}));
      }
    }
    for (const pugi::xml_node& child : Elements(iNode)) {
      const std::string name = child.name();
      if (name == "Tag") {
        TagSetting tag;
        if (!ReadTag(child, tag)) return false;
        oSide.tags.push_back(tag);
      } else if (iInput && name == "Document") {
        DocumentEntry doc;
        doc.line = Line(child);
        Modified modified = Modified::Yes;
        if (!OnlyAttributes(child, {"modified"}) || !Text(child, doc.path)) return false;
        // Only a written flag is stored: storing the local's Yes for a missing one would hide the
        // batch's own flag for this document.
        if (child.attribute("modified")) {
          if (!ModifiedFlag(child, modified)) return false;
          doc.modified = modified;
        }
        if (doc.path.empty()) return Fail(child, HostText("File.NeedsPath", {Element("Document")}));
        oSide.documents.push_back(doc);
      } else if (iInput && name == "Folder") {
        FolderEntry folder;
        folder.line = Line(child);
        if (!OnlyAttributes(child, {"recursive", "include", "exclude", "follow-links"}) ||
            !YesNo(child, "recursive", folder.recursive) ||
            !YesNo(child, "follow-links", folder.followLinks) || !Text(child, folder.path))
          return false;
        if (folder.path.empty()) return Fail(child, HostText("File.NeedsPath", {Element("Folder")}));
        for (const char* list : {"include", "exclude"}) {
          // The first letter picks the list: 'i' for include, else exclude. A missing attribute
          // reads as an empty text in pugixml and so leaves its list empty.
          if (!SplitPatterns(child.attribute(list).value(), list[0] == 'i' ? folder.include : folder.exclude))
            return Fail(child, HostText("File.Patterns", {list}));
        }
        oSide.folders.push_back(folder);
      } else if (!iInput && name == "MappingTree") {
        MappingTreeEntry tree;
        tree.line = Line(child);
        tree.res = "tree";
        if (!OnlyAttributes(child, {"in", "out", "res"}) || !Required(child, "in", tree.in) ||
            !Required(child, "out", tree.out) || !NoStrayText(child))
          return false;
        if (pugi::xml_attribute res = child.attribute("res")) tree.res = res.value();
        if (tree.in.empty() || tree.out.empty() || tree.res.empty())
          return Fail(child, HostText("File.TreeValues"));
        if (!Elements(child).empty()) return Fail(child, HostText("File.TreeElements"));
        oSide.trees.push_back(tree);
      } else {
        return Fail(child, HostText("File.NotAllowedIn", {Element(name), Element(iNode.name())}));
      }
    }
    return true;
  }

  // Reads the root's attributes and then its children, which may stand in any order. <Output> may
  // be missing, but one <Input> is required, and that can be tested only after the loop.
  bool ReadBatch(const pugi::xml_node& iRoot, BatchFile& oBatch) {
    if (std::string(iRoot.name()) != "Batch")
      return Fail(iRoot, HostText("File.Root", {Element(iRoot.name())}));
    if (!OnlyAttributes(iRoot, {"owner", "modified", "durable"}) || !ModifiedFlag(iRoot, oBatch.modified) ||
        !YesNo(iRoot, "durable", oBatch.durable) || !NoStrayText(iRoot))
      return false;
    if (pugi::xml_attribute owner = iRoot.attribute("owner")) {
      std::string text = owner.value();
      char* end = nullptr;
      long value = std::strtol(text.c_str(), &end, 10);
      // The whole text must be a number: "12x" stops at the 'x' and is refused. A number too large
      // for long comes back from strtol as the nearest limit, which the range test refuses, so the
      // cast to int loses nothing.
      if (text.empty() || *end != '\0' || value < -1000000 || value > 1000000)
        return Fail(iRoot, HostText("File.Owner", {text}));
      oBatch.owner = static_cast<int>(value);
    }
    for (const pugi::xml_node& child : Elements(iRoot)) {
      const std::string name = child.name();
      if (name == "Drive") {
        DriveEntry drive;
        std::string letter;
        drive.line = Line(child);
        if (!OnlyAttributes(child, {"letter", "root"}) || !Required(child, "letter", letter) ||
            !Required(child, "root", drive.root))
          return false;
        // Exactly one character that is a letter: "C:" is refused, and "c" is stored as 'C'. The
        // casts to unsigned char are needed because isalpha and toupper are undefined for most
        // negative values.
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
          return Fail(child, HostText("File.DriveLetter", {letter}));
        if (drive.root.empty()) return Fail(child, HostText("File.DriveRoot"));
        drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        oBatch.drives.push_back(drive);
      } else if (name == "Variable") {
        NamedValue v;
        v.line = Line(child);
        if (!OnlyAttributes(child, {"name", "value"}) || !Required(child, "name", v.name) ||
            !Required(child, "value", v.value))
          return false;
        if (v.name.empty()) return Fail(child, HostText("File.VariableName"));
        oBatch.variables.push_back(v);
      } else if (name == "DocumentType") {
        NamedValue v;
        v.line = Line(child);
        if (!OnlyAttributes(child, {"extension", "name"}) || !Required(child, "extension", v.name) ||
            !Required(child, "name", v.value))
          return false;
        if (v.name.empty() || v.value.empty()) return Fail(child, HostText("File.DocumentType"));
        oBatch.documentTypes.push_back(v);
      } else if (name == "MappingDirectory") {
        NamedValue v;
        v.line = Line(child);
        if (!OnlyAttributes(child, {"key"}) || !Required(child, "key", v.name) || !Text(child, v.value))
          return false;
        oBatch.mappingDirectories.push_back(v);
      } else if (name == "Input") {
        if (!ReadSide(child, true, oBatch.input)) return false;
      } else if (name == "Output") {
        if (!ReadSide(child, false, oBatch.output)) return false;
      } else {
        return Fail(child, HostText("File.NotAllowedIn", {Element(name), Element("Batch")}));
      }
    }
    if (!oBatch.input.present) return Fail(iRoot, HostText("File.NeedsInput"));
    return true;
  }

 private:
  std::string _path;
  const LineTable& _lines;
  std::string _error;
};

}  // namespace

bool IsMultiValueTag(const std::string& iName) {
  return iName == "Directory_mapping" || iName == "ResetAll";
}

// Starts from a fresh BatchFile, so nothing of an earlier read is left in oBatch. The digest is
// taken of the text as given, before any parsing.
bool ParseBatchText(const std::string& iText, const std::string& iPath, const std::string& iFolder,
                    BatchFile& oBatch, std::string& oError) {
  oBatch = BatchFile{};
  oBatch.path = iPath;
  oBatch.folder = iFolder;
  oBatch.digest = DigestOf(iText);
  LineTable lines(iText);
  std::string reference;
  // Must look at the raw text: once parsed, an unknown "&x;" kept as text looks the same as a
  // written "&amp;x;".
  if (const std::size_t at = FirstUnknownReference(iText, reference); at != std::string::npos) {
    oError = iPath + ":" + std::to_string(lines.LineOf(static_cast<std::ptrdiff_t>(at))) + ": " +
             HostText("File.Reference", {reference});
    return false;
  }
  // Owns the parsed tree; the nodes handed to the Reader are mere handles into it, so it must live
  // until ReadBatch is done.
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_buffer(iText.data(), iText.size(), pugi::parse_default);
  // The parser takes a NUL for the end of the text and passes any byte through: what a UTF-8 batch holds
  // after a NUL, or a byte that is not UTF-8, would be read as nothing or as garbage.
  if (parsed.encoding == pugi::encoding_utf8) {
    std::string why;
    std::size_t at = iText.find('\0');
    if (at != std::string::npos) {
      why = HostText("File.NulByte");
    } else if (at = FirstNonUtf8Byte(iText); at != std::string::npos) {
      why = HostText("File.NotUtf8", {HexBytes(iText.substr(at, 1))});
    }
    if (!why.empty()) {
      oError = iPath + ":" + std::to_string(lines.LineOf(static_cast<std::ptrdiff_t>(at))) + ": " + why;
      return false;
    }
  }
  if (parsed.status == pugi::status_no_document_element) {
    oError = iPath + ":1: " + HostText("File.NoBatch");
    return false;
  }
  if (!parsed) {
    oError = iPath + ":" + std::to_string(lines.LineOf(parsed.offset)) + ": " +
             HostText("File.NotWellFormed", {parsed.description()});
    return false;
  }
  pugi::xml_node root = document.document_element();
  Reader reader(iPath, lines);
  if (!root) {
    oError = iPath + ":1: " + HostText("File.NoBatch");
    return false;
  }
  if (!reader.ReadBatch(root, oBatch)) {
    oError = reader.Error();
    return false;
  }
  return true;
}

bool ReadBatchFile(const std::string& iPath, BatchFile& oBatch, std::string& oError) {
  std::string windows, text, why;
  velos::Status status = velos::FromNative(iPath, windows);
  // A filled why is the sign of failure for both steps; the read is tried only when the path could
  // be converted.
  if (!status.ok()) {
    why = status.message;
  } else if (status = velos::ReadRegularFile(windows, kMaxBatchFileBytes, text); !status.ok()) {
    // The status code is compared with errno values: EFBIG stands for a file over the limit,
    // EINVAL for one that is not regular, and other codes get their text from ReasonOf.
    why = status.code == EFBIG    ? HostText("File.TooLarge")
          : status.code == EINVAL ? HostText("File.NotRegular")
                                  : ReasonOf(status, HostText("Why.NoSuchFile"));
  }
  if (!why.empty()) {
    oError = iPath + ": " + HostText("File.CannotRead", {why});  // located, as a line would be
    return false;
  }
  return ParseBatchText(text, iPath, FolderOfNative(iPath), oBatch, oError);
}

}  // namespace plmbatch
