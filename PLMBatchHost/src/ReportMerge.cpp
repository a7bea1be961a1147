#include "ReportMerge.h"

#include <algorithm>
#include <map>
#include <set>

#include "HostText.h"

namespace plmbatch {
namespace {

using Json = nlohmann::ordered_json;

// How deep a run's report goes: the document's save's messages are the deepest, at 6.
constexpr int kDeepest = 16;

// Every member a run writes in a shard's report.
const char* const kMembers[] = {"exitCode",  "dryRun",        "interrupted", "jobs",
                                "identity",  "shard",         "summary",     "candidates",
                                "documents", "notifications", "returnCode"};

// The summary's counts of documents, each as the documents say it.
const char* const kCounts[] = {"written", "notWritten", "failed", "unchanged", "fellBack", "unknown"};

// The texts of a list, told from other texts within this process (the reports read twice, the shards'
// candidates compared): no digest needs to hold across machines here.
class TextsHash {
 public:
  void Add(std::string_view iText) {
    _value = (_value ^ std::hash<std::string_view>{}(iText)) * 0x100000001b3ULL + iText.size();
  }
  std::uint64_t Value() const { return _value; }

 private:
  std::uint64_t _value = 0xcbf29ce484222325ULL;
};

struct Counts {
  std::uint64_t candidates = 0, refused = 0, written = 0, notWritten = 0, failed = 0, unchanged = 0,
                conflicts = 0, fellBack = 0, unknown = 0;
};

// A document of a shard, as the merge needs it: where its target is, and whether it wrote it.
struct Placed {
  std::uint64_t position = 0;
  std::uint32_t report = 0;
  std::string target;  // "" when it has none
  bool written = false, conflict = false;
  bool toldConflict = false;  // it has a "conflict" field
};

// One report as read: its members but the long lists, and what those lists held.
struct ShardReport {
  Json head = Json::object();
  std::vector<std::string> keys;  // in their order
  std::vector<std::uint64_t> positions;
  std::vector<Placed> documents;
  Counts counted;
  std::uint64_t documentsDigest = 0, candidatesDigest = 0;  // of their texts
  std::uint64_t candidatesCanonical = 0;                    // of the candidates as JSON
  std::string field;                                        // the first field not as a run writes it
};

Json ParsedOrNull(const std::string& iText) {
  Json value = Json::parse(iText, nullptr, false);
  return value.is_discarded() ? Json() : value;
}

// The field of a document that is not as a run writes it, or "".
std::string BadDocument(const Json& iDocument) {
  if (!iDocument.is_object() || !iDocument.value("status", Json()).is_string()) return "documents.status";
  if (iDocument.contains("conflict") && !iDocument["conflict"].is_boolean()) return "documents.conflict";
  const Json& save = iDocument.contains("save") ? iDocument["save"] : Json();
  if (!save.is_null() && !save.is_object()) return "documents.save";
  for (const char* key : {"target", "targetReal"})
    if (save.is_object() && save.contains(key) && !save[key].is_null() && !save[key].is_string())
      return std::string("documents.save.") + key;
  const Json& mapping = iDocument.contains("mapping") ? iDocument["mapping"] : Json();
  if (!mapping.is_null() && !mapping.is_object()) return "documents.mapping";
  return "";
}

// A document counted as the run's summary counts it, and kept with its target.
void Count(const Json& iDocument, std::uint32_t iReport, ShardReport& ioShard) {
  Counts& c = ioShard.counted;
  const std::string status = iDocument["status"];
  c.written += status == "written" || status == "replaced";
  c.notWritten += status == "notWritten";
  c.failed += status == "failed";
  c.unchanged += status == "unchanged";
  c.unknown += status == "unknown";
  const bool conflict = iDocument.value("conflict", false);
  c.conflicts += conflict;
  const Json& mapping = iDocument.contains("mapping") ? iDocument["mapping"] : Json();
  c.fellBack += mapping.is_object() && mapping.value("fallback", false) == true &&
                mapping.value("line", Json()).is_null();
  // The same file whatever names lead to its folder: the real forms, where the report has them.
  const Json& save = iDocument.contains("save") ? iDocument["save"] : Json();
  Json target = save.is_object() ? save.value("targetReal", Json()) : Json();
  if (!target.is_string() && save.is_object()) target = save.value("target", Json());
  Placed placed;
  placed.report = iReport;
  placed.conflict = conflict;
  placed.toldConflict = iDocument.contains("conflict");
  if (target.is_string()) {
    placed.target = target.get<std::string>();
    placed.written = status == "written" || status == "replaced";
  }
  ioShard.documents.push_back(std::move(placed));
}

// The field of a report's members (but its lists) that is not as a run writes it, or "".
std::string BadHead(const ShardReport& iShard) {
  const Json& r = iShard.head;
  for (const char* key : kMembers)
    if (!r.contains(key)) return key;
  const Json& shard = r["shard"];
  if (!shard.is_object()) return "shard";
  for (const char* key : {"index", "count", "of"})
    if (!shard.value(key, Json()).is_number_unsigned()) return std::string("shard.") + key;
  const std::uint64_t of = shard["of"];
  // A run writes its positions in batch order, one for each of its documents.
  for (std::size_t i = 0; i < iShard.positions.size(); ++i)
    if (iShard.positions[i] >= of || (i > 0 && iShard.positions[i] <= iShard.positions[i - 1]))
      return "shard.positions";
  if (iShard.positions.size() != iShard.documents.size()) return "shard.positions";
  const Json& identity = r["identity"];
  if (!identity.is_object()) return "identity";
  for (const char* key : {"batch", "sources"})
    if (!identity.value(key, Json()).is_string()) return std::string("identity.") + key;
  if (!r["summary"].is_object()) return "summary";
  for (const auto& [key, value] : r["summary"].items())
    if (!value.is_number_unsigned()) return "summary." + key;
  if (!r["interrupted"].is_boolean()) return "interrupted";
  if (!r["exitCode"].is_number_integer()) return "exitCode";
  if (!r["dryRun"].is_boolean()) return "dryRun";
  if (!r["notifications"].is_array()) return "notifications";
  if (r.contains("fatal") && !r["fatal"].is_string()) return "fatal";
  return "";
}

// The summary's count that its documents (or candidates) do not add up to, or "".
std::string WrongCount(const ShardReport& iShard) {
  const Json& s = iShard.head["summary"];
  const Counts& c = iShard.counted;
  const std::pair<const char*, std::uint64_t> exact[] = {
      {"candidates", c.candidates}, {"refused", c.refused},     {"written", c.written},
      {"failed", c.failed},         {"unchanged", c.unchanged}, {"conflicts", c.conflicts},
      {"fellBack", c.fellBack},     {"unknown", c.unknown}};
  for (const auto& [key, count] : exact)
    if (s.value(key, std::uint64_t{0}) != count) return std::string("summary.") + key;
  // A document opened and never saved (a batch without an output side) is reported "notWritten" and not
  // counted.
  if (s.value("notWritten", std::uint64_t{0}) > c.notWritten) return "summary.notWritten";
  return "";
}

// Reads report iReport: its members, its candidates and documents one at a time. False with oError when it
// is no JSON report; a field not as a run writes it is left in oShard.field.
bool ReadShard(const ShardReportFile& iFile, std::uint32_t iReport, ShardReport& oShard,
               std::string& oError) {
  const std::string notAReport = iFile.name + ": " + HostText("Error.NotAReport");
  std::unique_ptr<ReportSource> source = iFile.open(oError);
  if (!source) {
    oError = iFile.name + ": " + oError;
    return false;
  }
  JsonCursor cursor(*source, kDeepest);
  if (!cursor.BeginObject()) {
    oError = notAReport;
    return false;
  }
  const auto bad = [&](const std::string& iField) {
    if (oShard.field.empty()) oShard.field = iField;
  };
  std::string key, text;
  while (cursor.NextKey(key)) {
    if (std::find(oShard.keys.begin(), oShard.keys.end(), key) != oShard.keys.end()) bad(key);
    oShard.keys.push_back(key);
    if (key == "documents" || key == "candidates") {
      oShard.head[key] = nullptr;
      if (!cursor.BeginArray()) {
        bad(key == "documents" ? "documents" : "candidates");
        if (!cursor.Value(text)) break;
        continue;
      }
      TextsHash digest, canonical;
      while (cursor.NextElement(text)) {
        digest.Add(text);
        if (key == "candidates") {
          // Compared with the other shards' as JSON, whatever the order of its keys and its blanks.
          const nlohmann::json candidate = nlohmann::json::parse(text, nullptr, false);
          canonical.Add(candidate.is_discarded() ? "" : candidate.dump());
          if (!candidate.is_object() || !candidate.value("verdict", nlohmann::json()).is_number_integer()) {
            bad("candidates.verdict");
            continue;
          }
          ++oShard.counted.candidates;
          oShard.counted.refused += candidate["verdict"] != 0;
          continue;
        }
        const Json element = ParsedOrNull(text);
        if (const std::string field = BadDocument(element); !field.empty()) {
          bad(field);
        } else {
          Count(element, iReport, oShard);
        }
      }
      (key == "documents" ? oShard.documentsDigest : oShard.candidatesDigest) = digest.Value();
      if (key == "candidates") oShard.candidatesCanonical = canonical.Value();
    } else if (key == "shard" && cursor.Value(text)) {
      Json shard = ParsedOrNull(text);
      // The positions kept apart, as numbers: they are as many as the documents.
      if (shard.is_object() && shard.contains("positions")) {
        const Json& positions = shard["positions"];
        if (!positions.is_array()) bad("shard.positions");
        for (const Json& position : positions) {
          if (!position.is_number_unsigned()) bad("shard.positions");
          oShard.positions.push_back(position.is_number_unsigned() ? position.get<std::uint64_t>() : 0);
        }
        shard.erase("positions");
      } else {
        bad("shard.positions");
      }
      oShard.head[key] = std::move(shard);
    } else if (key != "shard" && cursor.Value(text)) {
      const Json value = Json::parse(text, nullptr, false);
      if (value.is_discarded()) break;
      oShard.head[key] = value;
    }
    if (cursor.Failed()) break;
  }
  if (cursor.Failed() || !cursor.AtEnd()) {
    oError = notAReport;
    return false;
  }
  if (oShard.field.empty()) oShard.field = BadHead(oShard);
  return true;
}

std::string ShardName(const Json& iHead) {
  return std::to_string(iHead["shard"]["index"].get<std::uint64_t>()) + "/" +
         std::to_string(iHead["shard"]["count"].get<std::uint64_t>());
}

// What the shards that reached their share report alike, from the first of them.
struct Reference {
  bool set = false;
  Json of, sources;
  std::uint64_t candidates = 0;  // their digest as JSON
};

}  // namespace

bool CheckShardReports(const std::vector<ShardReportFile>& iReports, MergePlan& oPlan, std::string& oError) {
  oPlan = MergePlan{};
  if (iReports.empty()) {
    oError = HostText("Error.MergeNone");
    return false;
  }
  std::set<std::uint64_t> indexes;
  std::vector<Placed> placed;
  Json first, base;  // the first report's members; those of the report the merged one is made from
  Reference reference;
  int baseRank = 0;
  bool interrupted = false, fatal = false;
  int stoppedCode = 0;
  std::string fatalText;
  std::map<std::uint64_t, std::string> fatalOf;
  Json sums = Json::object();
  std::uint64_t of = 0;
  oPlan.documentsDigest.resize(iReports.size());
  oPlan.candidatesDigest.resize(iReports.size());
  for (std::uint32_t i = 0; i < iReports.size(); ++i) {
    ShardReport shard;
    if (!ReadShard(iReports[i], i, shard, oError)) return false;
    const std::string number = std::to_string(i + 1);
    if (!shard.field.empty()) {
      oError = HostText("Error.MergeBadField", {number, shard.field});
      return false;
    }
    const Json& head = shard.head;
    const std::uint64_t count = head["shard"]["count"], index = head["shard"]["index"];
    if (count != iReports.size() || index >= count || !indexes.insert(index).second) {
      oError = HostText("Error.MergeNotTheShards", {std::to_string(iReports.size())});
      return false;
    }
    const std::string named = ShardName(head);
    if (const std::string field = WrongCount(shard); !field.empty()) {
      oError = HostText("Error.MergeSummary", {number, named, field});
      return false;
    }
    // The batch as run is known before anything else: every shard has it.
    if (i == 0) first = head;
    const std::pair<const char*, bool> sameRun[] = {
        {"identity.batch", head["identity"]["batch"] == first["identity"]["batch"]},
        {"dryRun", head["dryRun"] == first["dryRun"]}};
    for (const auto& [field, same] : sameRun)
      if (!same) {
        oError = HostText("Error.MergeOtherBatch", {number, named, field});
        return false;
      }
    // A shard stopped, or failed, before it took its share knows neither the batch's documents nor, it may
    // be, all its candidates; one that took it (it ran to its end, or has documents) knows both, as every
    // other.
    const bool stopped = head["interrupted"].get<bool>();
    const bool tookShare = !shard.documents.empty() || (!stopped && !head.contains("fatal"));
    if (tookShare && !reference.set)
      reference = {true, head["shard"]["of"], head["identity"]["sources"], shard.candidatesCanonical};
    if (tookShare) {
      if (head["shard"]["of"] != reference.of) {
        oError = HostText("Error.MergeOtherBatch", {number, named, "shard.of"});
        return false;
      }
      if (head["identity"]["sources"] != reference.sources) {
        oError = HostText("Error.MergeStale", {number, named});
        return false;
      }
      if (shard.candidatesCanonical != reference.candidates) {
        oError = HostText("Error.MergeOtherBatch", {number, named, "candidates"});
        return false;
      }
    }
    // What a run tells at its end, alike in every shard that ran to its end.
    if (!stopped && baseRank == 3)
      for (const char* key : {"notifications", "returnCode"})
        if (head[key] != base[key]) {
          oError = HostText("Error.MergeOtherBatch", {number, named, key});
          return false;
        }
    // The merged report is made from the first shard that ran to its end, else from the first that took its
    // share, else from the first.
    if (const int rank = !stopped ? 3 : tookShare ? 2 : 1; rank > baseRank) {
      base = head;
      baseRank = rank;
      oPlan.candidatesFrom = i;
    }
    for (const char* key : kCounts)
      sums[key] = sums.value(key, std::uint64_t{0}) + head["summary"].value(key, std::uint64_t{0});
    if (stopped) {
      interrupted = true;
      stoppedCode = head["exitCode"];
    }
    if (head.contains("fatal")) {
      fatal = true;
      fatalOf[index] = head["fatal"];
    }
    for (std::size_t d = 0; d < shard.documents.size(); ++d) {
      shard.documents[d].position = shard.positions[d];
      placed.push_back(std::move(shard.documents[d]));
    }
    oPlan.documentsDigest[i] = shard.documentsDigest;
    oPlan.candidatesDigest[i] = shard.candidatesDigest;
    if (reference.set) of = reference.of.get<std::uint64_t>();
  }
  for (const auto& [index, text] : fatalOf)
    fatalText +=
        (fatalText.empty() ? "" : "; ") + HostText("Error.ShardFatal", {std::to_string(index), text});

  // The documents in batch order: each position once, and every one of them unless a shard stopped early.
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return a.position < b.position; });
  for (std::size_t d = 1; d < placed.size(); ++d)
    if (placed[d].position == placed[d - 1].position) {
      oError = HostText("Error.MergeTwice", {std::to_string(placed[d].position)});
      return false;
    }
  if (!interrupted && !fatal && placed.size() != of) {
    std::uint64_t missing = 0;
    while (missing < placed.size() && placed[missing].position == missing) ++missing;
    oError = HostText("Error.MergeMissing", {std::to_string(missing), std::to_string(of)});
    return false;
  }

  // A conflict is a target an earlier document of the batch wrote.
  std::set<std::string> written;
  std::uint64_t conflicts = 0;
  oPlan.documents.reserve(placed.size());
  for (Placed& document : placed) {
    MergePlan::Document planned{document.report, document.conflict, false};
    if (!document.target.empty()) {
      planned.conflict = written.count(document.target) > 0;
      planned.retold = !document.toldConflict || planned.conflict != document.conflict;
      if (document.written) written.insert(std::move(document.target));
    }
    conflicts += planned.conflict;
    oPlan.documents.push_back(planned);
  }
  Json summary = base["summary"];
  for (const char* key : kCounts) summary[key] = sums[key];
  summary["conflicts"] = conflicts;

  Json& merged = oPlan.head;
  merged = std::move(base);
  merged.erase("shard");
  merged["interrupted"] = interrupted;
  merged["jobs"] = {{"asked", iReports.size()}, {"used", iReports.size()}};
  merged["summary"] = summary;
  merged["documents"] = nullptr;
  merged.erase("fatal");
  if (fatal) merged["fatal"] = fatalText;
  const bool problems = summary.value("refused", 0) > 0 || summary.value("failed", 0) > 0 || conflicts > 0 ||
                        summary.value("fellBack", 0) > 0 || summary.value("unknown", 0) > 0;
  oPlan.exitCode = fatal ? 2 : interrupted ? stoppedCode : problems ? 1 : 0;
  merged["exitCode"] = oPlan.exitCode;
  return true;
}

namespace {

// The merged report's text as JsonText writes it, a value at a time, handed over in large pieces.
class MergedText {
 public:
  explicit MergedText(const std::function<bool(std::string_view)>& iWrite) : _write(iWrite) {}
  // iValue at nesting level iLevel, as dump(2) writes it there.
  void Value(const Json& iValue, int iLevel) {
    const std::string text = iValue.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(2 * iLevel), ' ');
    // A text of JSON holds no line break but those between its lines.
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = std::min(text.find('\n', at), text.size());
      _pending.append(text, at, end - at);
      if (end < text.size()) _pending.append("\n").append(indent);
    }
    Flush(false);
  }
  void Text(std::string_view iText) {
    _pending += iText;
    Flush(false);
  }
  bool Flush(bool iAll) {
    if (_failed || (!iAll && _pending.size() < (1u << 20))) return !_failed;
    _failed = !_write(_pending);
    _pending.clear();
    return !_failed;
  }
  bool Failed() const { return _failed; }

 private:
  const std::function<bool(std::string_view)>& _write;
  std::string _pending;
  bool _failed = false;
};

// A report read again up to the list named iKey, whose elements follow.
struct Reread {
  std::unique_ptr<ReportSource> source;
  std::unique_ptr<JsonCursor> cursor;
  TextsHash digest;
};

bool OpenAt(const ShardReportFile& iFile, const std::string& iKey, Reread& oReread, std::string& oError) {
  oReread.source = iFile.open(oError);
  if (!oReread.source) {
    oError = iFile.name + ": " + oError;
    return false;
  }
  oReread.cursor = std::make_unique<JsonCursor>(*oReread.source, kDeepest);
  JsonCursor& cursor = *oReread.cursor;
  std::string key, text;
  if (cursor.BeginObject())
    while (cursor.NextKey(key)) {
      if (key == iKey && cursor.BeginArray()) return true;
      if (cursor.BeginArray()) {
        while (cursor.NextElement(text)) {
        }
      } else {
        cursor.Value(text);
      }
      if (cursor.Failed()) break;
    }
  oError = HostText("Error.MergeChanged", {iFile.name});
  return false;
}

// The text of the next element of a list read again, which was checked.
bool NextOf(Reread& ioReread, std::string& oText) {
  if (!ioReread.cursor->NextElement(oText)) return false;
  ioReread.digest.Add(oText);
  return true;
}

}  // namespace

bool WriteMergedReport(const MergePlan& iPlan, const std::vector<ShardReportFile>& iReports,
                       const std::function<bool(std::string_view)>& iWrite, std::string& oError) {
  oError.clear();
  std::vector<Reread> documents(iReports.size());
  for (std::size_t i = 0; i < iReports.size(); ++i)
    if (!OpenAt(iReports[i], "documents", documents[i], oError)) return false;
  Reread candidates;
  if (!OpenAt(iReports[iPlan.candidatesFrom], "candidates", candidates, oError)) return false;
  const auto changed = [&](std::size_t iReport) {
    oError = HostText("Error.MergeChanged", {iReports[iReport].name});
    return false;
  };

  MergedText out(iWrite);
  out.Text("{");
  bool firstMember = true;
  for (const auto& [key, value] : iPlan.head.items()) {
    out.Text(firstMember ? "\n  " : ",\n  ");
    firstMember = false;
    out.Value(Json(key), 1);
    out.Text(": ");
    if (key != "documents" && key != "candidates") {
      out.Value(value, 1);
      continue;
    }
    const bool isDocuments = key == "documents";
    const std::size_t total = isDocuments ? iPlan.documents.size() : 0;
    bool firstElement = true;
    std::string text;
    for (std::size_t d = 0; isDocuments ? d < total : true; ++d) {
      bool retold = false;
      if (isDocuments) {
        const MergePlan::Document& planned = iPlan.documents[d];
        if (!NextOf(documents[planned.report], text)) return changed(planned.report);
        retold = planned.retold;
      } else if (!NextOf(candidates, text)) {
        if (candidates.cursor->Failed()) return changed(iPlan.candidatesFrom);
        break;
      }
      out.Text(firstElement ? "[\n    " : ",\n    ");
      firstElement = false;
      // An element is written as its shard wrote it (a run writes it as it stands here), unless its conflict
      // is told anew.
      if (retold) {
        Json element = Json::parse(text, nullptr, false);
        if (element.is_discarded()) return changed(iPlan.documents[d].report);
        element["conflict"] = iPlan.documents[d].conflict;
        out.Value(element, 2);
      } else {
        out.Text(text);
      }
      if (out.Failed()) return false;
    }
    out.Text(firstElement ? "[]" : "\n  ]");
  }
  out.Text(firstMember ? "}\n" : "\n}\n");
  // Each report held, the second time, the documents and candidates that were checked.
  std::string text;
  for (std::size_t i = 0; i < iReports.size(); ++i)
    if (documents[i].cursor->NextElement(text) || documents[i].digest.Value() != iPlan.documentsDigest[i])
      return changed(i);
  if (candidates.digest.Value() != iPlan.candidatesDigest[iPlan.candidatesFrom])
    return changed(iPlan.candidatesFrom);
  return out.Flush(true);
}

}  // namespace plmbatch
