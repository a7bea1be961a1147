// The report of a whole batch from the reports of its shards (plmbatch run --shard K/N, one per machine),
// read one at a time and written out in a stream: the merge holds one document at a time and, for each
// document of the batch, its position and target, never a whole report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonCursor.h"

namespace plmbatch {

// A shard's report: its name in messages, and its bytes from the start, as often as they are asked for
// (false with oError when they cannot be had).
struct ShardReportFile {
  std::string name;
  std::function<std::unique_ptr<ReportSource>(std::string& oError)> open;
};

// What the check of the reports found, for the writing of the merged report.
struct MergePlan {
  struct Document {
    std::uint32_t report = 0;  // whose documents hold it next
    bool conflict = false;     // a target an earlier document of the batch wrote
    bool retold = false;       // its shard told it otherwise: written anew (else as its shard wrote it)
  };
  nlohmann::ordered_json head;  // the merged report; "candidates" and "documents" are streamed in place
  std::size_t candidatesFrom = 0;
  std::vector<Document> documents;                               // in batch order
  std::vector<std::uint64_t> documentsDigest, candidatesDigest;  // of each report's texts, as checked
  int exitCode = 0;
};

// Reads the reports one at a time and checks that they are the N shards of one run of one batch, each given
// once and as a run writes it: the batch's identity and sources, positions within the batch and one for each
// document, a summary that is its documents', every field of its type. False with oError naming the report,
// its shard and the field at fault.
bool CheckShardReports(const std::vector<ShardReportFile>& iReports, MergePlan& oPlan, std::string& oError);

// The merged report, as a run of the whole batch writes it (documents in batch order, conflicts told in batch
// order, the summary and the exit code of the whole), handed to iWrite in pieces; the reports are read again.
// False with oError when a report no longer holds what was checked, or with oError empty when iWrite failed.
bool WriteMergedReport(const MergePlan& iPlan, const std::vector<ShardReportFile>& iReports,
                       const std::function<bool(std::string_view)>& iWrite, std::string& oError);

}  // namespace plmbatch
