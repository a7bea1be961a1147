#include "PLMBatchPlacement.h"

#include <set>
#include <unordered_map>
#include <vector>

#include "PLMBatchInfraServices.h"
#include "PLMBatchMappingLine.h"
#include "VELOS.h"
#include "VELPath.h"
#include "VELToken.h"

namespace {

// The lines of a mapping list by their exact IN value, kept on the list's buffer: built on first use, told of
// appends, dropped by any other change of the list. A lookup does not split every line for every document.
class MappingIndex final : public VELListIndex {
 public:
  static constexpr const char* kName = "PLMBatchPlacement.MappingLines";

  explicit MappingIndex(const VELListValVELUnicodeString& iLines) {
    _outs.reserve(static_cast<std::size_t>(iLines.Size()));
    for (int i = 1; i <= iLines.Size(); ++i) OnAppend(iLines[i], i);
  }
  void OnAppend(const VELUnicodeString& iLine, int iPosition) override {
    VELUnicodeString in, out, res;
    PLMBatchSplitMappingLine(iLine, in, out, res);
    _outs.push_back(out);
    _linesByIn[in.Utf16()].push_back(iPosition);
  }
  // The 1-based positions of the lines whose IN is exactly iDirectory, in increasing order; null when none.
  const std::vector<int>* LinesOf(const VELUnicodeString& iDirectory) const {
    const auto found = _linesByIn.find(iDirectory.Utf16());
    return found == _linesByIn.end() ? nullptr : &found->second;
  }
  const VELUnicodeString& OutOf(int iPosition) const {
    return _outs[static_cast<std::size_t>(iPosition - 1)];
  }

 private:
  std::vector<VELUnicodeString> _outs;
  std::unordered_map<std::u16string, std::vector<int>> _linesByIn;
};

class DiskProbe final : public PLMBatchFolderProbe {
 public:
  int FolderState(const VELUnicodeString& iFolder) override {
    return PLMBatchInfraServices::CheckIfDirectory(iFolder);
  }
  // A level made now, or one made meanwhile by another run, must be a folder this run may write into.
  bool MakeFolder(const VELUnicodeString& iFolder) override {
    return VELCreateDirectory(iFolder.ConvertToChar()) == 0 && FolderState(iFolder) == 0;
  }
};

// The real form of a folder, as planned folders are kept; empty when it cannot be had.
std::string RealFormOf(const VELUnicodeString& iFolder) {
  std::string real;
  return velos::RealPath(iFolder.ToUtf8(), real).ok() ? real : std::string();
}

}  // namespace

PLMBatchFolderProbe::~PLMBatchFolderProbe() = default;

PLMBatchFolderProbe& PLMBatchDiskProbe() {
  static DiskProbe probe;
  return probe;
}

struct PLMBatchPlanningProbe::Planned {
  std::set<std::string> folders;  // real forms
  // Each folder's state and the outcome of its making, as first found: a plan answers alike each time.
  std::unordered_map<std::u16string, int> states;
  std::unordered_map<std::u16string, bool> made;
};

PLMBatchPlanningProbe::PLMBatchPlanningProbe() : _planned(std::make_unique<Planned>()) {}
PLMBatchPlanningProbe::~PLMBatchPlanningProbe() = default;

int PLMBatchPlanningProbe::FolderState(const VELUnicodeString& iFolder) {
  const auto [at, added] = _planned->states.try_emplace(iFolder.Utf16(), 1);
  if (!added) return at->second;
  const std::string real = _planned->folders.empty() ? std::string() : RealFormOf(iFolder);
  at->second = !real.empty() && _planned->folders.count(real) > 0
                   ? 0
                   : PLMBatchInfraServices::CheckIfDirectory(iFolder);
  return at->second;
}

bool PLMBatchPlanningProbe::MakeFolder(const VELUnicodeString& iFolder) {
  const auto [at, added] = _planned->made.try_emplace(iFolder.Utf16(), false);
  if (!added) return at->second;
  at->second = PlanFolder(iFolder);
  if (at->second) _planned->states[iFolder.Utf16()] = 0;
  return at->second;
}

bool PLMBatchPlanningProbe::PlanFolder(const VELUnicodeString& iFolder) {
  // Anything at the name (a file, a folder that may not be written, a link, dangling or not) stays.
  velos::EntryInfo here;
  if (!velos::GetEntryInfoNoFollow(iFolder.ToUtf8(), here).ok() || here.kind != velos::EntryKind::None)
    return false;
  VELUnicodeString parent, name;
  VELSplitPath(&iFolder, &parent, &name);
  if (parent.IsEmpty() != 0 || name.IsEmpty() != 0) return false;
  const std::string real = RealFormOf(iFolder), parentReal = RealFormOf(parent);
  if (real.empty()) return false;
  bool creatable = _planned->folders.count(parentReal) > 0;
  if (!creatable) {
    velos::EntryInfo above;
    creatable = velos::GetEntryInfo(parent.ToUtf8(), above, velos::AccessChecks::None).ok() &&
                above.kind == velos::EntryKind::Directory && velos::MayCreateIn(parent.ToUtf8());
  }
  if (creatable) _planned->folders.insert(real);
  return creatable;
}

int PLMBatchMakeFolderLevels(const VELUnicodeString& iFolder, PLMBatchFolderProbe& iProbe,
                             std::vector<VELUnicodeString>* ioMade) {
  if (iFolder.IsEmpty() != 0) return 0;

  // The tokenizer skips empty parts, so the backslashes that open a root-relative or UNC path are kept
  // here: the levels are made where the path names them, not under the current directory.
  const std::u16string& text = iFolder.Utf16();
  const std::size_t firstPart = text.find_first_not_of(u'\\');
  VELUnicodeString accumulated(text.substr(0, firstPart == std::u16string::npos ? text.size() : firstPart));

  const VELUnicodeString separator("\\");
  VELToken tokens(iFolder, 0);
  const VELUnicodeString first = tokens.GetNextToken(separator, nullptr);
  const VELUnicodeString second = tokens.GetNextToken(separator, nullptr);
  // The drive and the first directory under it are taken to exist. A path of fewer than two parts names
  // nothing below them, so there is nothing to make.
  accumulated.Append(first);
  if (second.IsEmpty() != 0) return 1;
  accumulated.Append(separator).Append(second);

  int outcome = 1;
  for (VELUnicodeString part = tokens.GetNextToken(separator, nullptr); part.IsEmpty() == 0;
       part = tokens.GetNextToken(separator, nullptr)) {
    accumulated.Append(separator).Append(part);
    // A failed level does not stop the loop: the answer is the outcome of the last level tried.
    if (iProbe.FolderState(accumulated) == 0) continue;
    outcome = iProbe.MakeFolder(accumulated) ? 1 : 0;
    if (outcome == 1 && ioMade != nullptr) ioMade->push_back(accumulated);
  }
  return outcome;
}

PLMBatchPlacement PLMBatchPlaceDocument(const VELListValVELUnicodeString& iLines,
                                        const VELUnicodeString& iDocumentPath, bool iCreate,
                                        PLMBatchFolderProbe& iProbe) {
  PLMBatchPlacement placement;
  if (iDocumentPath.IsEmpty() != 0 || iLines.Size() == 0) return placement;
  VELUnicodeString directory, file;
  VELSplitPath(&iDocumentPath, &directory, &file);
  const MappingIndex& index = iLines.GetIndex<MappingIndex>();
  const std::vector<int>* matching = index.LinesOf(directory);
  if (matching == nullptr) return placement;
  // The last line for the document's own directory wins; one whose target cannot be made gives way.
  for (auto position = matching->rbegin(); position != matching->rend(); ++position) {
    const VELUnicodeString& out = index.OutOf(*position);
    if (iCreate && PLMBatchMakeFolderLevels(out, iProbe, &placement.made) != 1) {
      placement.fallback = true;
      placement.passedOver.push_back(*position);
      continue;
    }
    placement.folder = out;
    placement.line = *position;
    return placement;
  }
  return placement;
}
