// A tree that a reliability test runs a batch over, and the invariants that must hold on it whatever
// happened to the batch: every target holds its complete old or complete new content; every back-up holds
// exactly an old content, and the back-ups that were there before are unchanged; a target that holds its
// new content was backed up first; the sources are unchanged; nothing but targets, back-ups and (after a
// kill only) temporary files with the reserved prefix is in the receiving folders.
//
// Layout under the root: vault/src/<folder>/<name> are the sources (drive C:), out/ the receiving area
// (drive D:): vault/src/parts goes to D:\released\parts (which exists), vault/src/drawings to
// D:\released\new\drawings (created by the batch). Replacing and back-ups are on; names are kept.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct TreeFile {
  std::string folder;  // "parts" or "drawings"
  std::string name;
  std::string newContent;                 // the source
  std::optional<std::string> oldContent;  // the target already there, if any
};

// What a back-up that was there before the batch must still be.
struct KeptFile {
  std::string content;
  ino_t inode = 0;
};

enum class Moment {
  AfterFailure,  // a batch that ended (possibly with failures): no temporary file may be left
  AfterKill,     // a batch killed at any instant: temporary files with the reserved prefix may be left
  AfterRerun,    // the same batch run again to its end: every target new, no temporary file
};

class ReliabilityTree {
 public:
  // The tree lives in iRoot (native, absolute), which must exist.
  ReliabilityTree(std::string iRoot, std::vector<TreeFile> iFiles);

  struct Options {
    bool durable = false;  // the batch attribute durable="yes"
    bool backUps = true;   // SaveBackUpData
    // Renaming on (_REL appended to each name) in flat targets (KeepFileTree No, the folders made
    // beforehand): the targets, and the earlier releases they replace, bear the new names.
    bool renamedFlat = false;
    // modified="auto": a document whose target holds it already is not saved again.
    bool autoModified = false;
  };
  // Writes the sources, the old targets, one back-up from an earlier run beside the first old target, and
  // batch.xml. Remembers the back-ups present.
  void Create(const Options& iOptions);
  // Remembers the back-ups present now as ones that must never change.
  void RememberBackUps();

  std::string Root() const { return _root; }
  std::string BatchPath() const { return _root + "/batch.xml"; }
  std::string SourceId(const TreeFile& iFile) const;         // the document's id, "C:\src\<folder>\<name>"
  std::string TargetName(const TreeFile& iFile) const;       // the name the batch writes
  std::string TargetPath(const TreeFile& iFile) const;       // native
  std::string ReceivingFolder(const TreeFile& iFile) const;  // native
  const std::vector<TreeFile>& Files() const { return _files; }

  // The broken invariants, one sentence each; empty when all hold.
  std::vector<std::string> Problems(Moment iMoment) const;
  // Files with the reserved prefix in the receiving folders.
  int Temporaries() const;
  // Targets that hold their new content.
  int NewTargets() const;

 private:
  std::string _root;
  std::vector<TreeFile> _files;
  bool _backUps = true;
  bool _renamedFlat = false;
  std::map<std::string, KeptFile> _keptBackUps;  // native path -> what it held
};

// The content of a native file, or nothing when it cannot be read.
std::optional<std::string> ReadContent(const std::string& iPath);
// Writes (creating the folders on the way); aborts the test program when it cannot.
void WriteContent(const std::string& iPath, const std::string& iContent);
// A content of iSize bytes unique to (iSeed, position), so that a mixed or shifted copy shows.
std::string Pattern(std::size_t iSize, unsigned iSeed);

}  // namespace reliability
