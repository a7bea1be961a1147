/*
 * Takes back what a run saved, working from that run's JSON report. The report is parsed with
 * unneeded keys dropped, checked and turned into items, and each item is then compared with the
 * file now at its target: one that still has the recorded size and time is removed, or replaced by
 * its back-up, and a changed one is left alone. Documents are handled from last to first and
 * folders after them, with the freed paths remembered in between so that a dry run can foresee
 * which folders would be empty. The outcome becomes text lines, a summary and JSON.
 */
#include "Undo.h"

#include <set>

#include "HostPaths.h"
#include "HostText.h"
#include "ShownText.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

using Json = nlohmann::json;

// The keys of a run's report that undo reads, at any depth.
const char* const kKeysRead[] = {
    "documents", "dryRun", "undo",       "status",       "id",     "display", "save",  "targetNative",
    "written",   "size",   "modifiedNs", "keptReplaced", "copies", "path",    "holds", "foldersMade"};

// The facts {"size", "modifiedNs"} of a file, when the report has them.
bool ReadFacts(const Json& iFacts, std::uint64_t& oSize, std::int64_t& oModified) {
  // The object test comes first because value() throws on any other type. The parser stores
  // non-negative integers as unsigned, so a negative size is refused while a negative time passes.
  if (!iFacts.is_object() || !iFacts.value("size", Json()).is_number_unsigned() ||
      !iFacts.value("modifiedNs", Json()).is_number_integer())
    return false;
  oSize = iFacts["size"].get<std::uint64_t>();
  oModified = iFacts["modifiedNs"].get<std::int64_t>();
  return true;
}

bool IsTextList(const Json& iList) {
  if (!iList.is_array()) return false;
  for (const Json& item : iList)
    if (!item.is_string()) return false;
  return true;
}

// One document of the report, read; false with oWhat naming the field that is not as a run writes it.
bool ReadItem(const Json& iDocument, bool& oSaved, UndoItem& oItem, std::string& oWhat) {
  oSaved = false;
  if (!iDocument.is_object() || !iDocument.value("status", Json()).is_string()) {
    oWhat = "status";
    return false;
  }
  const std::string status = iDocument["status"];
  // Any other status gives no item: the document passes with oSaved false and its other fields go
  // unread.
  if (status != "written" && status != "replaced") return true;
  oSaved = true;
  oItem.replaced = status == "replaced";
  oItem.id = iDocument.value("id", std::string());
  oItem.display = iDocument.value("display", oItem.id);
  const Json save = iDocument.value("save", Json());
  if (!save.is_object() || !save.value("targetNative", Json()).is_string()) {
    oWhat = "save.targetNative";
    return false;
  }
  oItem.target = save["targetNative"];
  const Json undo = iDocument.value("undo", Json());
  if (!undo.is_object()) {
    oWhat = "undo";
    return false;
  }
  if (!ReadFacts(undo.value("written", Json()), oItem.size, oItem.modifiedNs)) {
    oWhat = "undo.written";
    return false;
  }
  const Json kept = undo.value("keptReplaced", Json());
  // Null or missing means that no back-up was kept: keptReplaced stays empty, and Undoer then
  // leaves a replaced document as it is.
  if (!kept.is_null() && !kept.is_string()) {
    oWhat = "undo.keptReplaced";
    return false;
  }
  if (kept.is_string()) oItem.keptReplaced = kept;
  const Json copies = undo.value("copies", Json());
  if (!copies.is_array()) {
    oWhat = "undo.copies";
    return false;
  }
  for (const Json& copy : copies) {
    UndoItem::Copy c;
    if (!copy.is_object() || !copy.value("path", Json()).is_string()) {
      oWhat = "undo.copies";
      return false;
    }
    c.path = copy["path"];
    // Facts that cannot be read are no error here, but such a copy is never removed, only reported
    // as left if it is still there.
    c.known = ReadFacts(copy.value("holds", Json()), c.size, c.modifiedNs);
    oItem.copies.push_back(c);
  }
  if (!IsTextList(undo.value("foldersMade", Json()))) {
    oWhat = "undo.foldersMade";
    return false;
  }
  // IsTextList has shown that the key exists, which [] on a const Json requires.
  for (const Json& folder : undo["foldersMade"]) oItem.foldersMade.push_back(folder);
  return true;
}

// What is at a native path itself (a link not followed); kind None when it cannot be looked at.
velos::EntryInfo Look(const std::string& iWindows) {
  velos::EntryInfo info;
  // Clears whatever a failed call may have filled in, so callers need only test the kind.
  if (!velos::GetEntryInfoNoFollow(iWindows, info).ok()) info = velos::EntryInfo{};
  return info;
}

// Identity is judged by size and modification time, which must both match exactly; the contents
// are not read, and a link never matches.
bool Holds(const velos::EntryInfo& iEntry, std::uint64_t iSize, std::int64_t iModified) {
  return iEntry.kind == velos::EntryKind::Regular && !iEntry.link && iEntry.size == iSize &&
         iEntry.modifiedNs == iModified;
}

// Undoes items against the file system, or in a dry run only works out the outcome. Call Document
// for every item before Folders: a folder can be removed only once its files are gone, and a dry
// run recognises those files by the paths that Document put in _gone.
class Undoer {
 public:
  explicit Undoer(bool iDryRun) : _dryRun(iDryRun) {}

  UndoneDocument Document(const UndoItem& iItem) {
    UndoneDocument done;
    done.id = iItem.id;
    done.display = iItem.display;
    done.target = iItem.target;
    std::string target;
    if (!velos::FromNative(iItem.target, target).ok()) {
      Leave(done, HostText("Undo.NoPath"));
      return done;
    }
    const velos::EntryInfo now = Look(target);
    const bool ours = Holds(now, iItem.size, iItem.modifiedNs);
    if (iItem.replaced) {
      Replaced(iItem, target, ours, now, done);
    } else if (ours) {
      Act(done, [&] { return velos::RemoveFile(target); }, UndoAction::Removed, "", {iItem.target});
    } else if (now.kind == velos::EntryKind::None) {
      done.action = UndoAction::AlreadyUndone;
    } else {
      Leave(done, HostText("Undo.Changed"));
    }
    // Copies are handled whatever became of the target, even when it was left.
    for (const UndoItem::Copy& copy : iItem.copies) Copy(copy, done);
    return done;
  }

  // The folders made, the innermost first, each removed where it is empty again.
  std::vector<std::string> Folders(const std::vector<std::string>& iMade) {
    std::vector<std::string> removed;
    // An outer folder empties only after its inner ones go: of "/a" and "/a/b" the second is
    // removed first. This relies on the list naming outer folders before inner ones.
    for (auto folder = iMade.rbegin(); folder != iMade.rend(); ++folder) {
      std::string windows;
      if (!velos::FromNative(*folder, windows).ok()) continue;
      const velos::EntryInfo here = Look(windows);
      if (here.kind != velos::EntryKind::Directory || here.link) continue;
      if (_dryRun) {
        // Empty once what the undo removes is gone.
        std::vector<velos::DirectoryEntry> entries;
        // A listing that fails counts as not empty. If "/a" holds only "b" and "/a/b" is already
        // in _gone, "/a" counts as empty.
        bool empty = velos::ListDirectory(windows, entries).ok();
        for (const velos::DirectoryEntry& entry : entries)
          empty = empty && _gone.count(JoinNative(*folder, entry.name)) > 0;
        if (!empty) continue;
      } else if (!velos::RemoveEmptyFolder(windows).ok()) {
        continue;
      }
      removed.push_back(*folder);
      _gone.insert(*folder);
    }
    return removed;
  }

 private:
  void Replaced(const UndoItem& iItem, const std::string& iTarget, bool iOurs, const velos::EntryInfo& iNow,
                UndoneDocument& ioDone) {
    if (iItem.keptReplaced.empty()) {
      Leave(ioDone, HostText("Undo.NoBackUp"));
      return;
    }
    std::string kept;
    const bool keptThere =
        velos::FromNative(iItem.keptReplaced, kept).ok() && Look(kept).kind != velos::EntryKind::None;
    if (iOurs && keptThere) {
      // Only the back-up's name is freed, as the restored file takes the target's name; listing
      // the target too could make a dry run see its folder as empty.
      Act(ioDone, [&] { return velos::MoveReplacing(kept, iTarget); }, UndoAction::Restored,
          iItem.keptReplaced, {iItem.keptReplaced});
    } else if (iOurs) {
      Leave(ioDone, HostText("Undo.BackUpGone", {iItem.keptReplaced}));
    } else if (!keptThere && iNow.kind != velos::EntryKind::None) {
      // The back-up took the target's name again: put back by an earlier undo.
      ioDone.action = UndoAction::AlreadyUndone;
    } else {
      Leave(ioDone, HostText("Undo.Changed"));
    }
  }

  // A back-up by a copy of a file the run left in place goes, where it still holds what the copy made.
  void Copy(const UndoItem::Copy& iCopy, UndoneDocument& ioDone) {
    std::string windows;
    if (!velos::FromNative(iCopy.path, windows).ok()) return;
    const velos::EntryInfo here = Look(windows);
    if (here.kind == velos::EntryKind::None) return;
    if (!iCopy.known || !Holds(here, iCopy.size, iCopy.modifiedNs)) {
      // Being listed here also makes Undo count the document as left and end with exit code 1.
      ioDone.backUpsLeft.push_back(iCopy.path);
      return;
    }
    if (_dryRun || velos::RemoveFile(windows).ok()) {
      ioDone.backUpsRemoved.push_back(iCopy.path);
      _gone.insert(iCopy.path);
    }
  }

  // Makes iStep (not in a dry run, which only says what it would do); iGone are the names it frees.
  void Act(UndoneDocument& ioDone, const std::function<velos::Status()>& iStep, UndoAction iAction,
           const std::string& iNote, const std::vector<std::string>& iGone) {
    // The action and _gone are set only after the step succeeds; a failure becomes Left with the
    // status message as its note.
    if (!_dryRun) {
      const velos::Status status = iStep();
      if (!status.ok()) {
        Leave(ioDone, status.message);
        return;
      }
    }
    ioDone.action = iAction;
    ioDone.note = iNote;
    _gone.insert(iGone.begin(), iGone.end());
  }

  static void Leave(UndoneDocument& ioDone, const std::string& iWhy) {
    ioDone.action = UndoAction::Left;
    ioDone.note = iWhy;
  }

  bool _dryRun;
  std::set<std::string> _gone;  // the native paths that the undo frees (a dry run: would free)
};

const char* ActionKey(UndoAction iAction, bool iDryRun) {
  switch (iAction) {
    case UndoAction::Restored:
      return iDryRun ? "Undo.WouldRestore" : "Undo.Restored";
    case UndoAction::Removed:
      return iDryRun ? "Undo.WouldRemove" : "Undo.Removed";
    case UndoAction::AlreadyUndone:
      return "Undo.AlreadyUndone";
    case UndoAction::Left:
      return "Undo.Left";
    case UndoAction::Nothing:
      break;
  }
  return "Undo.Nothing";
}

// These words do not change in a dry run; the "dryRun" field beside them in the JSON tells the two
// apart.
const char* ActionWord(UndoAction iAction) {
  switch (iAction) {
    case UndoAction::Restored:
      return "restored";
    case UndoAction::Removed:
      return "removed";
    case UndoAction::AlreadyUndone:
      return "alreadyUndone";
    case UndoAction::Left:
      return "left";
    case UndoAction::Nothing:
      break;
  }
  return "nothing";
}

}  // namespace

// Malformed text throws nothing: the false at the end makes parse return a discarded value, which
// is no object and so is refused by ReadUndoItems.
Json ParseRunReport(const std::string& iText) {
  return Json::parse(
      iText,
      [](int, Json::parse_event_t iEvent, Json& ioParsed) {
        // Refusing a key drops its value with all it contains, so a field that undo comes to read
        // must be listed in kKeysRead or it will look missing.
        if (iEvent != Json::parse_event_t::key) return true;
        const std::string& key = ioParsed.get_ref<const std::string&>();
        for (const char* kept : kKeysRead)
          if (key == kept) return true;
        return false;
      },
      false);
}

bool ReadUndoItems(const Json& iReport, std::vector<UndoItem>& oItems, std::string& oError) {
  oItems.clear();
  // A root "undo" key marks the report of an undo, as UndoToJson writes it, and not that of a run.
  if (!iReport.is_object() || !iReport.value("documents", Json()).is_array() ||
      !iReport.value("dryRun", Json()).is_boolean() || iReport.contains("undo")) {
    oError = HostText("Undo.NotARunReport");
    return false;
  }
  if (iReport["dryRun"].get<bool>()) {
    oError = HostText("Undo.DryRunReport");
    return false;
  }
  const Json& documents = iReport["documents"];
  for (std::size_t i = 0; i < documents.size(); ++i) {
    UndoItem item;
    bool saved = false;
    std::string what;
    // One bad document refuses the whole report, and the items read so far are cleared, so no
    // partial list reaches the caller.
    if (!ReadItem(documents[i], saved, item, what)) {
      oError = HostText("Undo.BadDocument", {std::to_string(i + 1), what});
      oItems.clear();
      return false;
    }
    if (saved) oItems.push_back(std::move(item));
  }
  return true;
}

// Undoes the items and gathers the counts; iDone, when set, hears of each document as soon as it
// is handled, thus in reverse order.
UndoResult Undo(const std::vector<UndoItem>& iItems, bool iDryRun,
                const std::function<void(const UndoneDocument&)>& iDone) {
  UndoResult result;
  result.dryRun = iDryRun;
  Undoer undoer(iDryRun);
  result.documents.resize(iItems.size());
  std::vector<std::string> folders;
  // Last to first, so that of two saves to one target the later is undone first. The index keeps
  // the results in the order of iItems.
  for (std::size_t i = iItems.size(); i-- > 0;) {
    result.documents[i] = undoer.Document(iItems[i]);
    const UndoneDocument& done = result.documents[i];
    result.restored += done.action == UndoAction::Restored;
    result.removed += done.action == UndoAction::Removed;
    result.alreadyUndone += done.action == UndoAction::AlreadyUndone;
    // Counted once per document, but possibly beside another count: a restored document with a
    // changed back-up copy raises both restored and left.
    result.left += done.action == UndoAction::Left || !done.backUpsLeft.empty();
    if (iDone) iDone(done);
  }
  for (const UndoItem& item : iItems)
    folders.insert(folders.end(), item.foldersMade.begin(), item.foldersMade.end());
  result.foldersRemoved = undoer.Folders(folders);
  result.exitCode = result.left > 0 ? 1 : 0;
  return result;
}

std::string UndoLine(const UndoneDocument& iDocument, bool iDryRun) {
  std::string line = VerdictColumn(ActionKey(iDocument.action, iDryRun)) + LineText(iDocument.target);
  if (!iDocument.note.empty()) {
    // The note is a reason when the document was left, otherwise the path of the back-up it was
    // restored from.
    line += iDocument.action == UndoAction::Left
                ? ": " + LineText(iDocument.note)
                : " (" + HostText("Undo.From", {LineText(iDocument.note)}) + ")";
  }
  for (const std::string& removed : iDocument.backUpsRemoved)
    line +=
        " (" + HostText(iDryRun ? "Undo.WouldRemoveBackUp" : "Undo.RemovedBackUp", {LineText(removed)}) + ")";
  for (const std::string& kept : iDocument.backUpsLeft)
    line += " (" + HostText("Undo.BackUpChanged", {LineText(kept)}) + ")";
  return line + "\n";
}

std::string UndoSummary(const UndoResult& iResult) {
  return HostText(iResult.dryRun ? "Undo.SummaryDryRun" : "Undo.Summary",
                  {std::to_string(iResult.documents.size()), std::to_string(iResult.restored),
                   std::to_string(iResult.removed), std::to_string(iResult.alreadyUndone),
                   std::to_string(iResult.left), std::to_string(iResult.foldersRemoved.size())}) +
         "\n";
}

nlohmann::ordered_json UndoToJson(const UndoResult& iResult) {
  nlohmann::ordered_json documents = nlohmann::ordered_json::array();
  for (const UndoneDocument& d : iResult.documents) {
    documents.push_back({{"id", d.id},
                         {"display", d.display},
                         {"target", d.target},
                         {"action", ActionWord(d.action)},
                         {"note", d.note},
                         {"backupsRemoved", d.backUpsRemoved},
                         {"backupsLeft", d.backUpsLeft}});
  }
  return {{"undo", true},
          {"dryRun", iResult.dryRun},
          {"exitCode", iResult.exitCode},
          {"summary",
           {{"documents", iResult.documents.size()},
            {"restored", iResult.restored},
            {"removed", iResult.removed},
            {"alreadyUndone", iResult.alreadyUndone},
            {"left", iResult.left},
            {"foldersRemoved", iResult.foldersRemoved.size()}}},
          {"documents", documents},
          {"foldersRemoved", iResult.foldersRemoved}};
}

}  // namespace plmbatch
