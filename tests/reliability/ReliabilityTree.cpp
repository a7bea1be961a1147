/*
 * Builds a small source and target tree on disk, then judges it by reading the files back, so the
 * result rests on what is really there and not on what the batch reported. Create comes first: it
 * fixes the naming and back-up options, writes the tree and ends by recording the back-ups
 * present. Problems, Temporaries and NewTargets then compare the disk with the contents in _files
 * and with that record. They derive target paths through the same helpers as Create, so both sides
 * agree on names.
 */
#include "ReliabilityTree.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "VELOS.h"

namespace reliability {
namespace fs = std::filesystem;

namespace {

// Follows the target name. It has to begin with ".DLC.", the mark by which RememberBackUps and
// Problems tell a back-up from other files.
constexpr const char* kEarlierBackUpStamp = ".DLC.2001.01.01_00.00.00";

// Must agree with the mappings in BatchText: drive D: is rooted at out, so D:\released\parts is
// out/released/parts. Every folder other than "parts" is treated as drawings.
std::string ReceivingRelative(const std::string& iFolder) {
  return iFolder == "parts" ? "out/released/parts" : "out/released/new/drawings";
}

// compare clamps the length, so a text shorter than iStart gives false and does not throw.
bool StartsWith(const std::string& iText, const std::string& iStart) {
  return iText.compare(0, iStart.size(), iStart) == 0;
}

// The "_REL" written here must match the suffix in TargetName, or the checks would look for
// targets under the wrong names.
std::string BatchText(const ReliabilityTree::Options& iOptions) {
  return std::string("<Batch owner=\"0\" modified=\"") + (iOptions.autoModified ? "auto" : "yes") +
         "\" durable=\"" + (iOptions.durable ? "yes" : "no") +
         "\">\n"
         "  <Drive letter=\"C\" root=\"vault\"/>\n"
         "  <Drive letter=\"D\" root=\"out\"/>\n"
         "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\inbox</MappingDirectory>\n"
         "  <Input provider=\"File\"><Folder recursive=\"yes\" include=\"*.model\">C:\\src</Folder></Input>\n"
         "  <Output provider=\"File\">\n"
         "    <Tag name=\"Directory_mapping\">\n"
         "      <Value>IN=C:\\src\\parts OUT=D:\\released\\parts RES=p</Value>\n"
         "      <Value>IN=C:\\src\\drawings OUT=D:\\released\\new\\drawings RES=d</Value>\n"
         "    </Tag>\n"
         "    <Tag name=\"KeepFileTree\"><Value>" +
         (iOptions.renamedFlat ? "No" : "Yes") + "</Value></Tag>\n" +
         (iOptions.renamedFlat ? "    <Tag name=\"Rename_scope\"><Value>Yes</Value></Tag>\n"
                                 "    <Tag name=\"Append_string_status\"><Value>Yes</Value></Tag>\n"
                                 "    <Tag name=\"Append_string\"><Value>_REL</Value></Tag>\n"
                               : "") +
         "    <Tag name=\"File_replace\"><Value>Yes</Value></Tag>\n"
         "    <Tag name=\"SaveBackUpData\"><Value>" +
         (iOptions.backUps ? "Yes" : "No") +
         "</Value></Tag>\n"
         "  </Output>\n"
         "</Batch>\n";
}

}  // namespace

// An empty file gives an empty string, not nullopt, so the callers can tell it from a missing one.
std::optional<std::string> ReadContent(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteContent(const std::string& iPath, const std::string& iContent) {
  // A folder that could not be made shows up as a failed open below, so its error needs no check
  // of its own.
  std::error_code ignored;
  fs::create_directories(fs::path(iPath).parent_path(), ignored);
  std::ofstream out(iPath, std::ios::binary | std::ios::trunc);
  out << iContent;
  // Closing flushes the buffer, so a write error that appears only then is still caught by the
  // test below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", iPath.c_str());
    std::abort();
  }
}

std::string Pattern(std::size_t iSize, unsigned iSeed) {
  std::string text(iSize, '\0');
  // The same size and seed give the same bytes on each call. Unsigned arithmetic wraps modulo
  // 2^32, which the generator relies on.
  std::uint32_t state = iSeed * 2654435761u + 1;
  for (std::size_t i = 0; i < iSize; ++i) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat after short periods. With
    // seed 0 the state goes from 1 to 1015568748, whose top byte is 60.
    text[i] = static_cast<char>(state >> 24);
  }
  return text;
}

ReliabilityTree::ReliabilityTree(std::string iRoot, std::vector<TreeFile> iFiles)
    : _root(std::move(iRoot)), _files(std::move(iFiles)) {}

std::string ReliabilityTree::SourceId(const TreeFile& iFile) const {
  return "C:\\src\\" + iFile.folder + "\\" + iFile.name;
}

std::string ReliabilityTree::ReceivingFolder(const TreeFile& iFile) const {
  return _root + "/" + ReceivingRelative(iFile.folder);
}

std::string ReliabilityTree::TargetName(const TreeFile& iFile) const {
  if (!_renamedFlat) return iFile.name;
  const std::size_t dot = iFile.name.rfind('.');
  // "A.model" becomes "A_REL.model"; a name without a dot just gets "_REL" at its end.
  return iFile.name.substr(0, dot) + "_REL" + (dot == std::string::npos ? "" : iFile.name.substr(dot));
}

std::string ReliabilityTree::TargetPath(const TreeFile& iFile) const {
  return ReceivingFolder(iFile) + "/" + TargetName(iFile);
}

void ReliabilityTree::Create(const Options& iOptions) {
  // Both options are set before any path is made, since TargetPath depends on _renamedFlat.
  _backUps = iOptions.backUps;
  _renamedFlat = iOptions.renamedFlat;
  fs::create_directories(_root + "/out/released/parts");
  if (_renamedFlat) fs::create_directories(_root + "/" + ReceivingRelative("drawings"));
  bool earlier = false;
  for (const TreeFile& file : _files) {
    WriteContent(_root + "/vault/src/" + file.folder + "/" + file.name, file.newContent);
    if (!file.oldContent) continue;
    WriteContent(TargetPath(file), *file.oldContent);
    // Just the first file with old content gets an earlier back-up, and it gets one even when
    // back-ups are off for the batch.
    if (!earlier) {
      WriteContent(TargetPath(file) + kEarlierBackUpStamp, "an earlier release of " + TargetName(file));
      earlier = true;
    }
  }
  WriteContent(BatchPath(), BatchText(iOptions));
  // Comes last so that the back-up planted above is in the record.
  RememberBackUps();
}

void ReliabilityTree::RememberBackUps() {
  _keptBackUps.clear();
  for (const TreeFile& file : _files) {
    std::error_code error;
    // With the error argument, a folder that does not exist yet gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(ReceivingFolder(file), error)) {
      const std::string name = entry.path().filename().string();
      if (!StartsWith(name, TargetName(file) + ".DLC.")) continue;
      struct stat st {};
      // lstat looks at the entry itself, not at what a link points to.
      if (::lstat(entry.path().c_str(), &st) != 0) continue;
      _keptBackUps[entry.path().string()] = {ReadContent(entry.path().string()).value_or(""), st.st_ino};
    }
  }
}

std::vector<std::string> ReliabilityTree::Problems(Moment iMoment) const {
  std::vector<std::string> problems;
  const auto problem = [&](const std::string& iPath, const std::string& iWhat) {
    problems.push_back(iPath + ": " + iWhat);
  };
  std::set<std::string> known;  // every file that may be in a receiving folder
  std::set<std::string> folders;
  for (const TreeFile& file : _files) {
    folders.insert(ReceivingFolder(file));
    const std::string source = _root + "/vault/src/" + file.folder + "/" + file.name;
    // An unreadable source is nullopt, which differs from any string, so a deleted source is
    // reported too.
    if (ReadContent(source) != file.newContent) problem(source, "the source changed");

    const std::string target = TargetPath(file);
    known.insert(target);
    const std::optional<std::string> now = ReadContent(target);
    const bool isNew = now == file.newContent;
    // For a file that had no target before, the old state is that no content can be read there.
    const bool isOld = file.oldContent ? now == file.oldContent : !now.has_value();
    if (!isNew && !isOld) {
      problem(target,
              now ? "holds neither its old nor its new content (" + std::to_string(now->size()) + " bytes)"
                  : "is gone");
    }
    if (iMoment == Moment::AfterRerun && !isNew) problem(target, "does not hold its new content");

    // With no old content there is nothing to back up, so the requirement starts out met.
    bool oldKept = !file.oldContent;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ReceivingFolder(file), error)) {
      const std::string name = entry.path().filename().string();
      if (!StartsWith(name, TargetName(file) + ".DLC.")) continue;
      const std::string path = entry.path().string();
      known.insert(path);
      const std::optional<std::string> content = ReadContent(path);
      const auto kept = _keptBackUps.find(path);
      // The inode is compared as well as the content, so a back-up that was replaced by an
      // identical copy is still reported.
      if (kept != _keptBackUps.end()) {
        struct stat st {};
        if (content != kept->second.content || ::lstat(path.c_str(), &st) != 0 ||
            st.st_ino != kept->second.inode)
          problem(path, "an existing back-up was changed");
      } else if (content != file.oldContent &&
                 !(iMoment == Moment::AfterRerun && content == file.newContent)) {
        // Running the batch again backs up the new content it wrote the first time: that is allowed then.
        problem(path, "a back-up does not hold the old content (" +
                          std::to_string(content.value_or("").size()) + " bytes)");
      }
      // Any back-up with the old content will do, including one recorded before the run.
      if (content == file.oldContent) oldKept = true;
    }
    if (_backUps && isNew && !oldKept) problem(target, "was replaced but its old content is in no back-up");
  }

  // This second pass needs known to be complete: files share a receiving folder, so one file's
  // target would look unexpected while another's was being checked.
  const std::string prefix = velos::TempPrefix();
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string path = entry.path().string();
      if (known.count(path) != 0) continue;
      if (StartsWith(entry.path().filename().string(), prefix)) {
        if (iMoment != Moment::AfterKill) problem(path, "a temporary file was left");
        continue;
      }
      problem(path, "an unexpected file is in a receiving folder");
    }
  }
  return problems;
}

int ReliabilityTree::Temporaries() const {
  // A set, so that a folder shared by several files is scanned once and its temporaries are not
  // counted twice.
  std::set<std::string> folders;
  for (const TreeFile& file : _files) folders.insert(ReceivingFolder(file));
  int count = 0;
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      count += StartsWith(entry.path().filename().string(), velos::TempPrefix());
  }
  return count;
}

int ReliabilityTree::NewTargets() const {
  int count = 0;
  // Each comparison adds 0 or 1; a missing target is nullopt and adds 0.
  for (const TreeFile& file : _files) count += ReadContent(TargetPath(file)) == file.newContent;
  return count;
}

}  // namespace reliability
