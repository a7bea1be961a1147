/*
 * Looks through a parsed batch for errors, which stop it, and warnings, which do not. PrepareBatch
 * sets up the host and then calls CheckBatch, which opens a batch context and lets one Checker
 * walk the sides that are present. The Checker's methods add to one shared problem list, and
 * CheckBatch sorts it by line at the end. Trees must come last, since it changes the batch: the
 * lines made from the mapping trees go into the output side's tags, and MappingLines has by then
 * read just the written ones.
 */
#include "BatchChecks.h"

#include <algorithm>

#include "HostPaths.h"
#include "HostText.h"
#include "MappingLines.h"
#include "Providers.h"
#include "TagChecks.h"
#include "VELBatchContext.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

constexpr const char* kMappingTag = "Directory_mapping";

bool IsFolder(const std::string& iWindows) {
  velos::EntryInfo info;
  return velos::GetEntryInfo(iWindows, info, velos::AccessChecks::None).ok() &&
         info.kind == velos::EntryKind::Directory;
}

// The first KeepFileTree tag decides and later ones are not looked at; no such tag, no value, or
// anything but exactly "Yes" means no.
bool KeepsTree(const ProviderSide& iSide) {
  for (const TagSetting& tag : iSide.tags)
    if (tag.name == "KeepFileTree") return !tag.values.empty() && tag.values[0] == "Yes";
  return false;
}

class Checker {
 public:
  Checker(BatchFile& ioBatch, std::vector<BatchProblem>& oProblems) : _batch(ioBatch), _problems(oProblems) {}

  void Error(int iLine, const std::string& iText) { _problems.push_back({iLine, false, iText}); }
  void Warning(int iLine, const std::string& iText) { _problems.push_back({iLine, true, iText}); }

  void Tags(const ProviderSide& iSide) {
    ProviderHandle provider;
    std::string error;
    // Without a provider there is no list of tags to check against, so the side gets this one
    // error at its own line and the rest of Tags is skipped. MappingLines still runs for it.
    if (!CreateProvider(iSide.provider, provider, error)) return Error(iSide.line, error);
    std::vector<std::string> listed;
    const VELListValVELUnicodeString names = provider->GetListOfTagParameter();
    // The VEL list counts from 1, so the loop runs to Size() inclusive.
    for (int i = 1; i <= names.Size(); ++i) listed.push_back(names[i].ToUtf8());
    std::vector<std::pair<int, std::string>> problems;
    CheckTags(iSide, listed, _batch.owner, problems);
    for (const auto& [line, text] : problems) Error(line, text);
    // Variables are replaced in these two tags only; elsewhere "${NAME}" would be written as it stands.
    for (const TagSetting& tag : iSide.tags) {
      if (ReplacesVariables(tag.name)) continue;
      for (const std::string& value : tag.values)
        if (value.find("${") != std::string::npos)
          Warning(tag.line, HostText("Check.NotReplaced", {tag.name, value}));
    }
  }

  void MappingLines(const ProviderSide& iSide) {
    for (const TagSetting& tag : iSide.tags) {
      if (tag.name == "Default_TargetDir" && !tag.values.empty() && !tag.values[0].empty()) {
        std::string windows, why;
        if (!ToProviderPath(tag.values[0], _batch.folder, windows, why))
          Error(tag.line, HostText("Check.FolderUnusable", {tag.values[0], why}));
      }
      if (tag.name != kMappingTag) continue;
      for (const std::string& written : tag.values) {
        MappingLine line;
        std::string why;
        if (!ToProviderMappingLine(written, _batch.folder, line, why)) {
          Error(tag.line, why);
          continue;
        }
        velos::EntryInfo info;
        // The tests use the converted folders in line, while the messages show IN and OUT as the
        // user wrote them.
        std::string in, out, res;
        SplitLine(written, in, out, res);
        if (line.in.empty() || !velos::GetEntryInfo(line.in, info, velos::AccessChecks::None).ok() ||
            info.kind != velos::EntryKind::Directory)
          Warning(tag.line, HostText("Check.NoInFolder", {in, written}));
        // With the tree kept the provider makes the levels of OUT but its first two, which must be there.
        const std::string top = FirstTwoLevels(line.out);
        // Warned only when the tree is kept and neither OUT nor its first two levels exist; if
        // either is there, nothing is said.
        if (KeepsTree(iSide) && !IsFolder(line.out) && !IsFolder(top))
          Warning(tag.line, HostText("Check.OutCannotBeMade", {out, ForDisplay(top), written}));
      }
    }
  }

  // A mapping directory takes no variable either: a folder named "${NAME}" would be written into.
  void MappingDirectories() {
    for (const NamedValue& directory : _batch.mappingDirectories)
      if (directory.value.find("${") != std::string::npos)
        Warning(directory.line,
                HostText("Check.NotReplacedInMappingDirectory", {directory.name, directory.value}));
  }

  void Trees(ProviderSide& ioSide) {
    std::vector<std::string> lines;
    int first = 0;
    for (const MappingTreeEntry& tree : ioSide.trees) {
      // As in the tags but two, "${NAME}" is no variable here: a folder of that name would be made.
      const std::pair<const char*, const std::string*> attributes[] = {
          {"in", &tree.in}, {"out", &tree.out}, {"res", &tree.res}};
      for (const auto& [attribute, value] : attributes)
        if (value->find("${") != std::string::npos)
          Warning(tree.line, HostText("Check.NotReplacedInTree", {attribute, *value}));
      std::string why, out;
      bool exists = true;
      // Whether OUT exists is asked only when the expansion worked, so a tree gets this error or
      // the warning below, not both.
      if (!ExpandMappingTree(tree, _batch.folder, lines, why)) {
        Error(tree.line, why);
      } else if (TreeOutFolder(tree, _batch.folder, out, exists) && !exists) {
        Warning(tree.line, HostText("Check.TreeOutMade", {tree.out}));
      }
      if (first == 0) first = tree.line;
    }
    if (lines.empty()) return;
    bool mapped = false;
    for (TagSetting& tag : ioSide.tags) {
      // A tag without values is passed over. With tree lines A and B and a written line C the tag
      // ends as A, B, C.
      if (tag.name != kMappingTag || tag.values.empty()) continue;
      tag.values.insert(tag.values.begin(), lines.begin(), lines.end());
      mapped = true;
    }
    // The new tag takes the line of the first tree, so that it too points to a place in the file.
    if (!mapped) ioSide.tags.push_back({kMappingTag, lines, first});
  }

 private:
  BatchFile& _batch;
  std::vector<BatchProblem>& _problems;
};

}  // namespace

std::string Located(const BatchFile& iBatch, const BatchProblem& iProblem) {
  if (iProblem.line == 0) return iProblem.text;  // located already
  return iBatch.path + ":" + std::to_string(iProblem.line) + ": " +
         (iProblem.warning ? HostText("Check.Warning", {iProblem.text}) : iProblem.text);
}

bool CheckBatch(BatchFile& ioBatch, const HostOptions& iOptions, std::vector<BatchProblem>& oProblems) {
  oProblems.clear();
  // The variables the provider substitutes are those of the current batch context.
  VELBatchContext context;
  std::string error;
  if (!SetUpContext(ioBatch, iOptions, context, error)) {
    oProblems.push_back({0, false, error});
    return false;
  }
  Checker checker(ioBatch, oProblems);
  for (ProviderSide* side : {&ioBatch.input, &ioBatch.output}) {
    if (!side->present) continue;
    checker.Tags(*side);
    checker.MappingLines(*side);
  }
  checker.MappingDirectories();
  if (ioBatch.output.present) checker.Trees(ioBatch.output);
  // A stable sort keeps problems of the same line in the order they were found.
  std::stable_sort(oProblems.begin(), oProblems.end(),
                   [](const BatchProblem& a, const BatchProblem& b) { return a.line < b.line; });
  return std::none_of(oProblems.begin(), oProblems.end(), [](const BatchProblem& p) { return !p.warning; });
}

bool PrepareBatch(BatchFile& ioBatch, const HostOptions& iOptions, std::vector<BatchProblem>& oProblems,
                  bool& oChecked, std::string& oError) {
  oChecked = false;
  if (!SetUpHost(ioBatch, iOptions, oError)) return false;
  // Errors in the batch do not make the answer false: true says that the host is set up, and
  // oChecked carries the result of the checks. When SetUpHost fails, oProblems is left as it came.
  oChecked = CheckBatch(ioBatch, iOptions, oProblems);
  return true;
}

}  // namespace plmbatch
