// The batch file: what one batch is to do, read from XML and checked whole before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plmbatch {

struct TagSetting {
  std::string name;
  std::vector<std::string> values;
  int line = 0;
};

// Whether a document counts as modified: as written ("yes", "no"), or, with "auto", modified unless its
// target holds it already (then it is not saved at all).
enum class Modified : std::uint8_t { No, Yes, Auto };

struct DocumentEntry {
  std::string path;                  // as written in the file
  std::optional<Modified> modified;  // the document's own flag, else the batch's
  int line = 0;
};

struct FolderEntry {
  std::string path;  // as written in the file
  bool recursive = false;
  std::vector<std::string> include;  // name patterns ("*.model"); empty: every file
  int line = 0;
  std::vector<std::string> exclude;  // name patterns of files left out
  bool followLinks = false;          // links to folders are listed too, each folder once
};

// One mapping line for each folder at and under `in`, to the same relative folder under `out`.
struct MappingTreeEntry {
  std::string in, out;  // as written in the file
  std::string res;      // the RES value of each line
  int line = 0;
};

enum class SaveMode { Provider, Host };

struct ProviderSide {
  bool present = false;
  std::string provider;
  std::vector<TagSetting> tags;
  std::vector<DocumentEntry> documents;  // input side only
  std::vector<FolderEntry> folders;      // input side only
  std::vector<MappingTreeEntry> trees;   // output side only
  SaveMode save = SaveMode::Provider;    // output side only
  int line = 0;
};

struct DriveEntry {
  char letter = 0;
  std::string root;  // native, as written (relative to the batch file's folder)
  int line = 0;
};

struct NamedValue {
  std::string name;
  std::string value;
  int line = 0;
};

struct BatchFile {
  std::string path;    // the batch file as given on the command line
  std::string folder;  // its folder, native and absolute
  std::string digest;  // of its bytes as read (DigestOf)
  int owner = 0;
  Modified modified = Modified::Yes;
  bool durable = false;
  std::vector<DriveEntry> drives;
  std::vector<NamedValue> variables;
  std::vector<NamedValue> documentTypes;       // name: extension, value: type name
  std::vector<NamedValue> mappingDirectories;  // name: key, value: directory
  ProviderSide input;
  ProviderSide output;
};

// The largest batch file read.
inline constexpr std::uint64_t kMaxBatchFileBytes = 64ull << 20;

// Reads and checks a batch file: a regular file of at most kMaxBatchFileBytes. On failure answers false with
// oError as "<file>:<line>: <what is wrong>".
bool ReadBatchFile(const std::string& iPath, BatchFile& oBatch, std::string& oError);

// The same, from text already in memory (iPath names it in messages; iFolder is its folder).
bool ParseBatchText(const std::string& iText, const std::string& iPath, const std::string& iFolder,
                    BatchFile& oBatch, std::string& oError);

// True for the tags that take a list of values rather than one value.
bool IsMultiValueTag(const std::string& iName);

}  // namespace plmbatch
