// The report of a whole batch from the reports of its shards (plmbatch run --shard K/N, one per machine).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plmbatch {

// A shard's report read from its text, with no structure deeper than a run writes (a deeper one is dropped,
// and the report is then refused as no shard's): discarded when it is no JSON.
nlohmann::ordered_json ParseShardReport(const std::string& iText);

// Joins the reports of the N shards of one batch, each given once, into the report a run of the whole batch
// writes: its documents in batch order, conflicts told in batch order, the summary and the exit code of the
// whole. False with oError when the reports are not the N shards of one batch, or one is not a shard's report
// as a run writes it (a field of another type, positions out of the batch): nothing given can make it fail
// otherwise.
bool MergeShardReports(const std::vector<nlohmann::ordered_json>& iReports, nlohmann::ordered_json& oMerged,
                       std::string& oError);

}  // namespace plmbatch
