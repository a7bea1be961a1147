// plmbatch undo: a run's report read back, and the disk put back as it was before that run, document by
// document, only where each target is still what the run left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plmbatch {

// What the report says one document's save did, and what putting it back needs (native paths).
struct UndoItem {
  std::string id, display;
  bool replaced = false;  // else written new
  std::string target;
  std::uint64_t size = 0;  // what the run left at the target
  std::int64_t modifiedNs = 0;
  std::string keptReplaced;  // the back-up that holds the replaced file; empty when none was made
  struct Copy {
    std::string path;
    bool known = false;  // what it holds is recorded
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
  };
  std::vector<Copy> copies;              // back-ups by copy of files the run left in place
  std::vector<std::string> foldersMade;  // outermost first
};

// A run's report as undo reads it: only the fields it needs are kept (a report of many documents is large).
nlohmann::json ParseRunReport(const std::string& iText);

// The items of a run's report (its own, a shard's or a merged one), in batch order, or false with oError
// when it is not one that can be put back: not a report of ours, a dry run's, or one without what undo needs.
bool ReadUndoItems(const nlohmann::json& iReport, std::vector<UndoItem>& oItems, std::string& oError);

enum class UndoAction { Restored, Removed, AlreadyUndone, Left, Nothing };

struct UndoneDocument {
  std::string id, display, target;
  UndoAction action = UndoAction::Nothing;
  std::string note;                         // why it was left, or what was put back from
  std::vector<std::string> backUpsRemoved;  // native paths
  std::vector<std::string> backUpsLeft;     // back-ups by copy changed since, left as they are
};

struct UndoResult {
  bool dryRun = false;
  std::vector<UndoneDocument> documents;  // in batch order
  std::vector<std::string> foldersRemoved;
  int restored = 0, removed = 0, alreadyUndone = 0, left = 0;
  int exitCode = 0;  // 1 when something was left as it is
};

// Puts back what iItems say, the last document first, then removes the folders the run made that are empty
// again. With iDryRun nothing is changed: the result says what would be done. iDone is told each document as
// it is finished.
UndoResult Undo(const std::vector<UndoItem>& iItems, bool iDryRun,
                const std::function<void(const UndoneDocument&)>& iDone = {});

// The line of a document, and the summary, as undo prints them; the JSON report of an undo.
std::string UndoLine(const UndoneDocument& iDocument, bool iDryRun);
std::string UndoSummary(const UndoResult& iResult);
nlohmann::ordered_json UndoToJson(const UndoResult& iResult);

}  // namespace plmbatch
