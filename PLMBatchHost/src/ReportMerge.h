// The report of a whole batch from the reports of its shards (plmbatch run --shard K/N, one per machine).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plmbatch {

// Joins the reports of the N shards of one batch, each given once, into the report a run of the whole batch
// writes: its documents in batch order, conflicts told in batch order, the summary and the exit code of the
// whole. False with oError when the reports are not the N shards of one batch.
bool MergeShardReports(const std::vector<nlohmann::ordered_json>& iReports, nlohmann::ordered_json& oMerged,
                       std::string& oError);

}  // namespace plmbatch
