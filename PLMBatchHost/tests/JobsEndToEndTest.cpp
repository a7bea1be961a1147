// End-to-end: a batch saved by several worker processes has the outcome of one: the same files under the
// same names, the same back-ups, and the same report, in batch order; a batch whose outcome depends on the
// order across folders keeps to fewer workers and says why.
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <utility>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

const char* const kFolders[] = {"parts", "drawings", "sheets", "tools", "fixtures", "jigs"};

// Back-up names bear the second of their making, and a number when the name of that second is taken: two
// runs compare with both masked (a run may cross a second where the other did not).
std::string Masked(const std::string& iText) {
  static const std::regex stamp(R"(\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d(\.\d+)?)");
  return std::regex_replace(iText, stamp, ".DLC.<time>");
}

// What out/ holds before a run, besides out/released and out/inbox.
struct Layout {
  std::vector<std::pair<std::string, std::string>> files;  // path under out/, content
  std::vector<std::string> folders;
};

struct Case {
  const char* name;
  std::string output;  // the Output element and the mapping directories
  Layout before;
  bool ordered;       // the outcome depends on the order across folders: one worker
  const char* cause;  // what the report's "why" names then
  int groups = 6;     // else: the groups of receiving folders (the five mapped folders and the fallback)
};

std::string Mapped(bool iKeepTree, const std::string& iMore) {
  std::string lines;
  // jigs has no line: its documents go to the fallback folder.
  for (const char* folder : {"parts", "drawings", "sheets", "tools", "fixtures"})
    lines += std::string("<Value>IN=C:\\src\\") + folder + " OUT=D:\\released\\" + folder + " RES=r</Value>";
  return "<Output provider=\"File\"><Tag name=\"Directory_mapping\">" + lines + "</Tag>" +
         (iKeepTree ? "<Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag>" : "") + iMore + "</Output>";
}

// Mapped(), its folders under D:\released\iUnder\ instead of D:\released\.
std::string MappedUnder(const std::string& iUnder, const std::string& iMore) {
  std::string output = Mapped(true, iMore);
  const std::string released = "D:\\released\\";
  const std::string under = "D:\\" + iUnder + "\\";
  for (std::size_t at = 0; (at = output.find(released, at)) != std::string::npos; at += under.size())
    output.replace(at, released.size(), under);
  return output;
}

const char* const kReplaceWithBackUps =
    "<Tag name=\"File_replace\"><Value>Yes</Value></Tag><Tag "
    "name=\"SaveBackUpData\"><Value>Yes</Value></Tag>";

// Present targets (backed up as they are replaced) and a folder in the way of one document; the other
// target folders are created by the run.
// With temporary files that a run whose process is gone left in two folders: a run clears those of its
// receiving folders before it writes there, whichever of its processes writes into the folder.
const Layout kPresentTargets{{{"released/parts/N1.model", "earlier part 1"},
                              {"released/sheets/N3.model", "earlier sheet 3"},
                              {"inbox/N2.model", "earlier inbox 2"},
                              {"released/parts/.plmbatch-tmp-999999999-0123456789abcdef", "left"},
                              {"inbox/.plmbatch-tmp-999999999-0123456789abcdef", "left"}},
                             {"released/drawings/N2.model"}};

void PrintTo(const Case& iCase, std::ostream* oOut) {
  *oOut << iCase.name;
}

// A report's documents without the times of the files that were there before the run (each run here starts
// from a tree of its own, made at another instant).
json WithoutEarlierTimes(json iDocuments) {
  for (json& document : iDocuments)
    if (document.contains("undo"))
      for (json& copy : document["undo"]["copies"])
        if (copy["holds"].is_object()) copy["holds"].erase("modifiedNs");
  return iDocuments;
}

// Two reports alike but for their "jobs", document by document so that a difference shows where it is.
void ExpectSameReport(json iReport, json iExpected) {
  const json documents = WithoutEarlierTimes(iReport["documents"]),
             expected = WithoutEarlierTimes(iExpected["documents"]);
  for (json* report : {&iReport, &iExpected}) {
    report->erase("jobs");
    report->erase("documents");
  }
  EXPECT_EQ(Masked(iReport.dump(1)), Masked(iExpected.dump(1)));
  ASSERT_EQ(documents.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Masked(documents[i].dump(1)), Masked(expected[i].dump(1))) << "document " << i;
}

// Documents of the same names in six folders.
class ManyFolders : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // Every folder has documents of the same names, each with its own content.
    for (const char* folder : kFolders)
      for (int i = 1; i <= 4; ++i)
        WriteFile(std::string("vault/src/") + folder + "/N" + std::to_string(i) + ".model",
                  std::string(folder) + " " + std::to_string(i));
  }

  // Each file under out/, by its masked path, with its content.
  std::multiset<std::pair<std::string, std::string>> Files(const std::string& iFolder) {
    std::multiset<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(Native(iFolder))) {
      const std::string relative = fs::relative(entry.path(), Native(iFolder)).generic_string();
      files.emplace(Masked(relative),
                    entry.is_regular_file() ? ReadFile(iFolder + "/" + relative) : "<folder>");
    }
    return files;
  }

  // A fresh out/ with out/released, out/inbox and what iBefore adds.
  void FreshOut(const Layout& iBefore) {
    fs::remove_all(Native("out"));
    fs::create_directories(Native("out/released"));
    fs::create_directories(Native("out/inbox"));
    for (const auto& [path, content] : iBefore.files) WriteFile("out/" + path, content);
    for (const std::string& folder : iBefore.folders) fs::create_directories(Native("out/" + folder));
  }
};

class Jobs : public ManyFolders, public ::testing::WithParamInterface<Case> {
 protected:
  // The outcome of a run with iJobs workers on a fresh out/, which is then moved to iKeptAs.
  Outcome RunWith(int iJobs, const std::string& iKeptAs) {
    FreshOut(GetParam().before);
    Outcome o = Run(RunBatch() + " --jobs " + std::to_string(iJobs));
    fs::rename(Native("out"), Native(iKeptAs));
    return o;
  }
};

TEST_P(Jobs, EightWorkersGiveTheOutcomeOfOne) {
  WriteBatch(AllSources(), GetParam().output);
  const Outcome one = RunWith(1, "out.one");
  const Outcome eight = RunWith(8, "out.eight");
  ASSERT_EQ(one.report["jobs"], (json{{"asked", 1}, {"used", 1}})) << one.err;
  EXPECT_EQ(eight.exitCode, one.exitCode) << one.err << eight.err;
  EXPECT_EQ(Masked(eight.out), Masked(one.out));
  EXPECT_EQ(Masked(eight.err), Masked(one.err));
  EXPECT_EQ(Files("out.eight"), Files("out.one"));

  ExpectSameReport(eight.report, one.report);
  const json jobs = eight.report["jobs"];
  EXPECT_EQ(one.report["summary"]["candidates"], 27);  // with the fixture's own three

  // On Windows too: there a worker is the program started again on its share.
  EXPECT_EQ(jobs["asked"], 8);
  if (GetParam().ordered) {
    EXPECT_EQ(jobs["used"], 1);
    EXPECT_NE(jobs.value("why", "").find(GetParam().cause), std::string::npos) << jobs;
  } else {
    // Fewer groups of receiving folders than workers asked.
    const int groups = GetParam().groups;
    EXPECT_EQ(jobs["used"], groups) << jobs;
    const std::string why = jobs["why"];
    EXPECT_EQ(why.rfind("the documents go to " + std::to_string(groups) + " groups of receiving folders", 0),
              0u)
        << why;
  }
}

// The target folders would be created under a folder that does not exist: the first two levels are never
// made, so every document goes to the fallback folder, which one worker writes. On Windows D: is a folder of
// the test's, deep enough for D:\\later to be made: one worker makes it and its folders.
#if defined(_WIN32)
const Case kUnderAMissingFolder{
    "TreeKeptUnderAMissingFolder", MappedUnder("later", ""), Layout{}, false, "", 2};
#else
const Case kUnderAMissingFolder{"TreeKeptUnderAMissingFolder", MappedUnder("later", ""), Layout{}, true,
                                "1 group"};
#endif

INSTANTIATE_TEST_SUITE_P(
    Batches, Jobs,
    ::testing::Values(
        Case{"TreeKeptWithBackUps", Mapped(true, kReplaceWithBackUps), kPresentTargets, false, ""},
        kUnderAMissingFolder,
        // Every mapped folder lies in one that the run makes: the documents that make it and those that make
        // their folders in it go to one worker, so that the report tells who made what as one process does.
        Case{"TreeKeptInAFolderTheRunMakes", MappedUnder("released\\new", kReplaceWithBackUps), Layout{},
             false, "", 2},
        // In a flat target the names borne twice are made unique by one counter, in batch order.
        Case{"FlatTargetWithNamesBorneTwice", Mapped(false, kReplaceWithBackUps), kPresentTargets, true,
             "counter"},
        Case{"HostSave",
             "<MappingDirectory key=\"\\ DEFAULT \\\">D:\\inbox</MappingDirectory><Output provider=\"File\" "
             "save=\"host\">" +
                 std::string(kReplaceWithBackUps) + "</Output>",
             kPresentTargets, true, "host saves"}),
    [](const ::testing::TestParamInfo<Case>& iInfo) { return std::string(iInfo.param.name); });

#if !defined(_WIN32)
// Two lines whose folders are one on disk (a link the folders' owner made): their documents meet in one
// folder, so they go to one worker and the later ones are conflicts, as with one process.
TEST_F(ManyFolders, OneFolderUnderTwoNamesIsWrittenByOneWorker) {
  const std::string output =
      "<Output provider=\"File\"><Tag name=\"Directory_mapping\">"
      "<Value>IN=C:\\src\\parts OUT=D:\\released\\x RES=a</Value>"
      "<Value>IN=C:\\src\\drawings OUT=D:\\released\\y RES=b</Value></Tag>"
      "<Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag>" +
      std::string(kReplaceWithBackUps) + "</Output>";
  WriteBatch(AllSources(), output);
  std::map<int, Outcome> outcomes;
  for (const int jobs : {1, 8}) {
    FreshOut(Layout{{}, {"released/y"}});
    fs::create_directory_symlink("y", Native("out/released/x"));
    outcomes[jobs] = Run(RunBatch() + " --jobs " + std::to_string(jobs));
    fs::rename(Native("out"), Native("out." + std::to_string(jobs)));
  }
  const Outcome& one = outcomes[1];
  const Outcome& eight = outcomes[8];
  // N1 to N4 of drawings after those of parts, and the 12 later ones of the four folders that no line maps,
  // which meet in the fallback folder.
  EXPECT_EQ(one.report["summary"]["conflicts"], 16) << one.err;
  EXPECT_EQ(eight.exitCode, one.exitCode);
  EXPECT_EQ(Masked(eight.out), Masked(one.out));
  EXPECT_EQ(Masked(eight.err), Masked(one.err));
  EXPECT_EQ(Files("out.8"), Files("out.1"));
  ExpectSameReport(eight.report, one.report);
}
#endif

// Refusals in every folder, more than the admission's report takes (documents listed again, documents that
// are not there): the workers admit their shares, and the refusals, each one's part of the capped report,
// the lines and the exit code are those of one process.
TEST_F(ManyFolders, RefusalsBeyondTheReportsCapAreToldAsOneProcessTellsThem) {
  std::string input = R"(<Input provider="File"><Folder recursive="yes" include="*.model">C:\src</Folder>)";
  for (const char* folder : kFolders) {
    for (int i = 1; i <= 4; ++i)
      input += std::string("<Document>C:\\src\\") + folder + "\\N" + std::to_string(i) + ".model</Document>";
    input += std::string("<Document>C:\\src\\") + folder + "\\GONE.model</Document>";
  }
  WriteBatch(input + "</Input>", Mapped(true, kReplaceWithBackUps));
  std::map<int, Outcome> outcomes;
  for (const int jobs : {1, 8}) {
    FreshOut(kPresentTargets);
    outcomes[jobs] = Run(RunBatch() + " --jobs " + std::to_string(jobs));
    fs::rename(Native("out"), Native("out." + std::to_string(jobs)));
  }
  const Outcome& one = outcomes[1];
  const Outcome& eight = outcomes[8];
  ASSERT_EQ(one.report["summary"]["refused"], 30) << one.err;
  // The report's cap was reached: later refusals add nothing to it.
  EXPECT_EQ(one.report["candidates"].back()["message"], "");
#if !defined(_WIN32)
  EXPECT_EQ(eight.report["jobs"]["used"], 6) << eight.report["jobs"];
#endif
  EXPECT_EQ(eight.exitCode, one.exitCode);
  EXPECT_EQ(Masked(eight.out), Masked(one.out));
  EXPECT_EQ(Masked(eight.err), Masked(one.err));
  EXPECT_EQ(Files("out.8"), Files("out.1"));
  EXPECT_EQ(eight.report["candidates"], one.report["candidates"]);
  ExpectSameReport(eight.report, one.report);
}

}  // namespace

class Shards : public ManyFolders {};

TEST_F(Shards, ThreeShardsMergedAreTheRunOfTheWholeBatch) {
  // jigs goes where parts goes: the documents of both write the same four targets, N1 a present one that
  // both replace. Plain files stand where the folders of fixtures and tools go: their documents fall back
  // to the inbox, where they meet. Eight conflicts, which the shards give as one process does.
  std::string output = Mapped(true, kReplaceWithBackUps);
  output.insert(output.find("</Tag>"), "<Value>IN=C:\\src\\jigs OUT=D:\\released\\parts RES=r</Value>");
  WriteBatch(AllSources(), output);
  Layout before = kPresentTargets;
  before.files.emplace_back("released/fixtures", "a file where a folder goes");
  before.files.emplace_back("released/tools", "a file where a folder goes");
  FreshOut(before);
  const Outcome whole = Run(RunBatch() + " --jobs 1");
  ASSERT_EQ(whole.report["summary"]["conflicts"], 8) << whole.err;
  ASSERT_EQ(whole.report["summary"]["fellBack"], 8) << whole.err;
  fs::rename(Native("out"), Native("out.whole"));

  // The shards run one after the other here, each into the same folders, as machines sharing them would.
  FreshOut(before);
  std::string reports;
  for (int k = 0; k < 3; ++k) {
    const Outcome shard = Run(RunBatch() + " --shard " + std::to_string(k) + "/3");
    EXPECT_EQ(shard.exitCode, shard.report["exitCode"]) << shard.err;
    EXPECT_EQ(shard.report["shard"]["count"], 3);
    EXPECT_EQ(shard.report["shard"]["of"], whole.report["documents"].size());
    fs::rename(Native("report.json"), Native("shard" + std::to_string(k) + ".json"));
    reports = " " + Quoted(Native("shard" + std::to_string(k) + ".json")) + reports;  // any order will do
  }
  const Outcome merged = Run("report merge" + reports + " -o " + Quoted(Native("all.json")), false);
  EXPECT_EQ(merged.exitCode, whole.exitCode) << merged.err;
  ASSERT_EQ(whole.exitCode, 1);  // the folder in the way of one document
  ExpectSameReport(json::parse(ReadFile("all.json")), whole.report);
  // Written as a run writes its report, though it was written a piece at a time.
  const std::string text = ReadFile("all.json");
  EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
  EXPECT_EQ(Files("out"), Files("out.whole"));

  // Conflicts told otherwise in the shards (forged, or left from an older merge), each summary made to agree
  // with them: every flag turned over, the first one taken out. The merge tells them anew in batch
  // order across the shards, and its report is still the whole run's.
  std::string forged;
  for (int k = 0; k < 3; ++k) {
    json report = json::parse(ReadFile("shard" + std::to_string(k) + ".json"));
    int conflicts = 0;
    bool first = true;
    for (json& document : report["documents"]) {
      if (!document["save"].is_object() || !document["save"]["target"].is_string()) continue;
      if (std::exchange(first, false)) {
        document.erase("conflict");
        continue;
      }
      document["conflict"] = !document["conflict"].get<bool>();
      conflicts += document["conflict"].get<bool>();
    }
    report["summary"]["conflicts"] = conflicts;
    WriteFile("forged" + std::to_string(k) + ".json", report.dump(2));
    forged += " " + Quoted(Native("forged" + std::to_string(k) + ".json"));
  }
  const Outcome retold = Run("report merge" + forged + " -o " + Quoted(Native("retold.json")), false);
  EXPECT_EQ(retold.exitCode, whole.exitCode) << retold.err;
  ExpectSameReport(json::parse(ReadFile("retold.json")), whole.report);

  // Not the shards of one batch: two of three, or one twice.
  for (const std::string& arguments :
       {std::string(" ") + Quoted(Native("shard0.json")) + " " + Quoted(Native("shard1.json")),
        std::string(" ") + Quoted(Native("shard0.json")) + " " + Quoted(Native("shard0.json")) + " " +
            Quoted(Native("shard1.json"))}) {
    const Outcome refused = Run("report merge" + arguments + " -o " + Quoted(Native("bad.json")), false);
    EXPECT_EQ(refused.exitCode, 2) << arguments;
    EXPECT_NE(refused.err.find("shards of one batch, each once"), std::string::npos) << refused.err;
    EXPECT_FALSE(Exists("bad.json"));
  }
  // A shard of a batch of another number of documents: the field that differs is named.
  json other = json::parse(ReadFile("shard2.json"));
  other["shard"]["of"] = other["shard"]["of"].get<int>() + 1;
  WriteFile("other2.json", other.dump());
  const Outcome refused =
      Run("report merge " + Quoted(Native("shard0.json")) + " " + Quoted(Native("shard1.json")) + " " +
              Quoted(Native("other2.json")) + " -o " + Quoted(Native("bad.json")),
          false);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("report 3 (shard 2/3) is of another batch (its \"shard.of\" differs)"),
            std::string::npos)
      << refused.err;
}

// Shards' reports that are not of one run of one batch, real (another batch, a dry run, sources changed
// between the runs) and forged (a document taken out, a shard's documents told as another's): refused with
// the report, its shard and the field at fault, and the report at -o left as it was.
// A shard whose output cannot be prepared on its machine (a file where the mapping tree's out folder goes)
// never takes its share: its report tells none of the batch's documents, and the merge of the three is the
// report of a failed run (exit 2), its fatal naming that shard, with the documents the others saved.
TEST_F(Shards, AShardThatFailsBeforeItTookItsShareMergesIntoAFailedRun) {
  WriteBatch(AllSources(),
             "<Output provider=\"File\">\n<MappingTree in=\"C:\\src\" out=\"D:\\tree\"/>"
             "<Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag></Output>");
  FreshOut({});
  std::string reports;
  std::size_t saved = 0;
  for (const int k : {1, 0, 2}) {
    if (k == 1) WriteFile("out/tree", "a file where the tree goes");
    const Outcome shard = Run(RunBatch() + " --shard " + std::to_string(k) + "/3");
    if (k == 1) {
      EXPECT_EQ(shard.exitCode, 2) << shard.err;
      EXPECT_EQ(shard.report["documents"].size(), 0u) << shard.report["documents"].size();
      EXPECT_EQ(shard.report["shard"]["positions"].size(), 0u);
      fs::remove(Native("out/tree"));
    } else {
      EXPECT_EQ(shard.exitCode, 0) << shard.err;
      saved += shard.report["documents"].size();
    }
    fs::rename(Native("report.json"), Native("shard" + std::to_string(k) + ".json"));
    reports += " " + Quoted(Native("shard" + std::to_string(k) + ".json"));
  }
  ASSERT_GT(saved, 0u);
  const Outcome merged = Run("report merge" + reports + " -o " + Quoted(Native("all.json")), false);
  EXPECT_EQ(merged.exitCode, 2) << merged.err;
  const json all = json::parse(ReadFile("all.json"));
  EXPECT_EQ(all["exitCode"], 2);
  EXPECT_EQ(all["interrupted"], false);
  EXPECT_NE(all["fatal"].get<std::string>().find("shard 1"), std::string::npos) << all["fatal"];
  EXPECT_EQ(all["documents"].size(), saved);
}

TEST_F(Shards, ReportsOfAnotherRunOrThatDoNotAddUpAreRefusedNamingTheShardAndTheField) {
  WriteBatch(AllSources(), Mapped(true, ""));
  FreshOut({});
  const auto runShard = [&](int iShard, const std::string& iMore, const std::string& iReport) {
    const Outcome o = Run(RunBatch() + " --shard " + std::to_string(iShard) + "/3" + iMore + " --report " +
                              Quoted(Native(iReport)),
                          false);
    EXPECT_LE(o.exitCode, 1) << iReport << o.err;
  };
  for (int k = 0; k < 3; ++k) runShard(k, "", "r" + std::to_string(k) + ".json");
  runShard(1, " --dry-run", "dry1.json");
  // Shard 1 of another batch: its documents go elsewhere.
  const std::string batch = ReadFile("batch.xml");
  std::string other = batch;
  const std::string parts = "\\released\\parts";  // after D: here, after the folder of out/ on Windows
  other.replace(other.find(parts), parts.size(), "\\released\\other");
  WriteFile("batch.xml", other);
  runShard(1, "", "other1.json");
  WriteFile("batch.xml", batch);
  // A source changed, shards 0 and 2 run again; shard 1's report is the one from before.
  WriteFile("vault/src/parts/N1.model", "parts 1, changed");
  runShard(0, "", "new0.json");
  runShard(2, "", "new2.json");

  const json r1 = json::parse(ReadFile("r1.json"));
  ASSERT_GE(r1["documents"].size(), 2u);
  const std::string firstOf1 = std::to_string(r1["shard"]["positions"][0].get<int>());
  const struct {
    const char* what;
    std::vector<std::string> reports;  // the three merged, the second spoilt as told
    std::function<void(json&)> spoil;  // of r1.json, written as forged.json
    std::string error;
  } cases[] = {
      {"a shard of another batch",
       {"r0", "other1", "r2"},
       {},
       "report 2 (shard 1/3) is of another batch (its \"identity.batch\" differs)"},
      {"a dry run's shard",
       {"r0", "dry1", "r2"},
       {},
       "report 2 (shard 1/3) is of another batch (its \"dryRun\""},
      {"a shard from before the sources changed",
       {"new0", "r1", "new2"},
       {},
       "report 2 (shard 1/3) is of another run of the batch: the sources changed"},
      {"sources told otherwise",
       {"r0", "forged", "r2"},
       [](json& r) { r["identity"]["sources"] = "0"; },
       "report 2 (shard 1/3) is of another run of the batch"},
      {"a document taken out with its position",
       {"r0", "forged", "r2"},
       [](json& r) {
         r["documents"].erase(0);
         r["shard"]["positions"].erase(0);
       },
       "report 2 (shard 1/3) does not add up: its \"summary.written\""},
      {"the same, its summary told so",
       {"r0", "forged", "r2"},
       [](json& r) {
         r["documents"].erase(0);
         r["shard"]["positions"].erase(0);
         r["summary"]["written"] = r["summary"]["written"].get<int>() - 1;
       },
       "no shard reports the document at position " + firstOf1 + " of the batch's 27"},
      {"a summary its documents do not give",
       {"r0", "forged", "r2"},
       [](json& r) { r["summary"]["failed"] = 1; },
       "its \"summary.failed\" is not what its documents say"},
      {"shard 1's documents told as shard 2's",
       {"r0", "r1", "forged"},
       [](json& r) { r["shard"]["index"] = 2; },
       "two shards report the document at position " + firstOf1},
      {"positions out of batch order",
       {"r0", "forged", "r2"},
       [](json& r) { std::swap(r["shard"]["positions"][0], r["shard"]["positions"][1]); },
       "report 2 is not a shard's report as a run writes it: its \"shard.positions\""},
      {"no notifications",
       {"r0", "forged", "r2"},
       [](json& r) { r.erase("notifications"); },
       "report 2 is not a shard's report as a run writes it: its \"notifications\""},
      {"no identity",
       {"r0", "forged", "r2"},
       [](json& r) { r.erase("identity"); },
       "report 2 is not a shard's report as a run writes it: its \"identity\""},
  };
  for (const auto& c : cases) {
    if (c.spoil) {
      json forged = r1;
      c.spoil(forged);
      WriteFile("forged.json", forged.dump(2));
    }
    WriteFile("all.json", "the report of an earlier merge");
    std::string arguments;
    for (const std::string& report : c.reports) arguments += " " + Quoted(Native(report + ".json"));
    const Outcome o = Run("report merge" + arguments + " -o " + Quoted(Native("all.json")), false);
    EXPECT_EQ(o.exitCode, 2) << c.what << o.err;
    EXPECT_NE(o.err.find(c.error), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(ReadFile("all.json"), "the report of an earlier merge") << c.what;
  }
  // Shard 1 run again too: the three are of one run, and merge.
  runShard(1, "", "new1.json");
  const Outcome merged =
      Run("report merge " + Quoted(Native("new0.json")) + " " + Quoted(Native("new1.json")) + " " +
              Quoted(Native("new2.json")) + " -o " + Quoted(Native("all.json")),
          false);
  EXPECT_LE(merged.exitCode, 1) << merged.err;
  EXPECT_EQ(json::parse(ReadFile("all.json"))["documents"].size(), 27u);
}

// Reports that no run wrote are refused with the field at fault, never a crash; so are shard numbers that do
// not fit (a usage error).
TEST_F(Shards, AnythingButShardReportsIsRefusedWithTheFieldAtFault) {
  WriteBatch(AllSources(), Mapped(true, ""));
  FreshOut({});
  for (int k = 0; k < 3; ++k)
    ASSERT_LE(Run(RunBatch() + " --shard " + std::to_string(k) + "/3 --report " +
                      Quoted(Native("r" + std::to_string(k) + ".json")),
                  false)
                  .exitCode,
              1);
  const json good = json::parse(ReadFile("r1.json"));
  const struct {
    const char* what;
    std::function<void(json&)> spoil;
    const char* field;
  } cases[] = {
      {"a status that is a number", [](json& r) { r["documents"][0]["status"] = 3; }, "documents.status"},
      {"a summary that is a text", [](json& r) { r["summary"]["written"] = "three"; }, "summary.written"},
      {"a document that is a number", [](json& r) { r["documents"][0] = 7; }, "documents.status"},
      {"fatal a number", [](json& r) { r["fatal"] = 1; }, "fatal"},
      {"interrupted a text", [](json& r) { r["interrupted"] = "no"; }, "interrupted"},
      {"exitCode a text", [](json& r) { r["exitCode"] = "0"; }, "exitCode"},
      {"a position out of the batch", [](json& r) { r["shard"]["positions"][0] = 100000; },
       "shard.positions"},
      {"a position removed", [](json& r) { r["shard"]["positions"].erase(0); }, "shard.positions"},
  };
  for (const auto& c : cases) {
    json spoilt = good;
    c.spoil(spoilt);
    WriteFile("r1.json", spoilt.dump());
    const Outcome o = Run("report merge " + Quoted(Native("r0.json")) + " " + Quoted(Native("r1.json")) +
                              " " + Quoted(Native("r2.json")) + " -o " + Quoted(Native("all.json")),
                          false);
    EXPECT_EQ(o.exitCode, 2) << c.what << o.err;
    EXPECT_NE(
        o.err.find("report 2 is not a shard's report as a run writes it: its \"" + std::string(c.field)),
        std::string::npos)
        << c.what << ": " << o.err;
  }
  // Arrays nested 200,000 deep: refused as any report that is not a shard's.
  WriteFile("r1.json", std::string(200000, '[') + std::string(200000, ']'));
  const Outcome deep = Run("report merge " + Quoted(Native("r0.json")) + " " + Quoted(Native("r1.json")) +
                               " " + Quoted(Native("r2.json")) + " -o " + Quoted(Native("all.json")),
                           false);
  EXPECT_EQ(deep.exitCode, 2) << deep.err;
  for (const char* shard : {"0/9999999999", "9999999999/1", "0/4294967297", "3/3"})
    EXPECT_EQ(Run(RunBatch() + " --shard " + shard, false).exitCode, 64) << shard;
}

TEST_F(Shards, ABatchTheShardsWouldRunOtherwiseThanOneProcessIsRefusedAndNothingIsWritten) {
  const struct {
    const char* what;
    std::string output;
    const char* reason;
    const char* fallback = "D:\\inbox";
  } cases[] = {
      // A flat target: the names borne in several folders are made unique by one counter, in batch order.
      {"flat target", Mapped(false, ""), "one counter"},
      // A receiving folder in the listed C:\src: each shard would list what the shards before it wrote.
      {"receiving folder listed",
       [] {
         std::string output = Mapped(true, "");
         const std::size_t at = output.find("D:\\released\\parts");
         return output.replace(at, 17, "C:\\src\\released\\parts");
       }(),
       "is written into"},
      // The folder that the documents of jigs (no line maps it) fall back to lies in the listed C:\src.
      {"fallback folder listed", Mapped(true, ""), "is written into", "C:\\src\\inbox"},
  };
  for (const auto& c : cases) {
    WriteBatch(AllSources(), c.output, "", c.fallback);
    FreshOut({});
    const Outcome o = Run(RunBatch() + " --shard 1/3");
    EXPECT_EQ(o.exitCode, 2) << c.what;
    EXPECT_NE(o.err.find("cannot be run in 3 shards"), std::string::npos) << c.what << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.what << o.err;
    EXPECT_EQ(o.report["documents"].size(), 0u) << c.what;
    EXPECT_EQ(Files("out"), (std::multiset<std::pair<std::string, std::string>>{{"inbox", "<folder>"},
                                                                                {"released", "<folder>"}}))
        << c.what;
    EXPECT_FALSE(Exists("vault/src/released")) << c.what;
    EXPECT_FALSE(Exists("vault/src/inbox")) << c.what;
  }
}

#if !defined(_WIN32)

// Folders f0, f1, ... of documents, each file holding its folder's and its own name, mapped to folders of
// their own in out/ (which keep the names): one worker a folder.
class JobsTree : public EndToEnd {
 protected:
  static constexpr int kFolders = 4;

  // iKeepTree: the mapped folders' levels are made, and names kept; else each folder is a flat target,
  // which the save alone shares among the workers (the names are unique in the batch: no counter).
  void MakeTree(int iPerFolder, const std::string& iBatchAttributes = "", bool iKeepTree = true) {
    std::string lines;
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = "f" + std::to_string(f);
      for (int i = 0; i < iPerFolder; ++i)
        WriteFile("vault/src/" + folder + "/" + Name(f, i), folder + Name(f, i));
      fs::create_directories(Native("out/" + folder));
      lines += "<Value>IN=C:\\src\\" + folder + " OUT=D:\\" + folder + " RES=m</Value>";
    }
    WriteBatch(
        R"(<Input provider="File"><Folder recursive="yes" include="doc*.model">C:\src</Folder></Input>)",
        "<Output provider=\"File\"><Tag name=\"Directory_mapping\">" + lines +
            "</Tag><Tag name=\"KeepFileTree\"><Value>" + (iKeepTree ? "Yes" : "No") +
            "</Value></Tag></Output>",
        iBatchAttributes);
  }
  static std::string Name(int iFolder, int iIndex) {
    return "doc" + std::to_string(10000 * (iFolder + 1) + iIndex) + ".model";
  }

  int Shell(const std::string& iScript) {
    const std::string command = "cd " + Quoted(Native()) + " && { " + iScript + "; }";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in out/fN, each checked to hold its document whole; no temporary file is left.
  std::set<std::string> OnDisk(int iFolder) {
    std::set<std::string> names;
    const std::string folder = "out/f" + std::to_string(iFolder);
    for (const auto& entry : fs::directory_iterator(Native(folder))) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name.rfind(velos::TempPrefix(), 0), 0u) << name;
      EXPECT_EQ(ReadFile(folder + "/" + name), "f" + std::to_string(iFolder) + name);
      names.insert(name);
    }
    return names;
  }
};

class JobsStopped : public JobsTree {
 protected:
  static constexpr int kPerFolder = 500;
  void SetUp() override {
    EndToEnd::SetUp();
    MakeTree(kPerFolder);
  }
};

TEST_F(JobsStopped, AStopRequestEndsEveryWorkerAndTheReportHoldsWhatTheyDidInBatchOrder) {
  // The signal comes after the first line, while the run is held by the pipe; the reader then drains it.
  Shell(
      "{ sh -c 'echo $$ >pid.txt; exec env --default-signal=INT,TERM \"$0\" \"$@\"' " + Quoted(Program()) +
      " run batch.xml --no-progress --jobs 4 --report report.json 2>stderr.txt </dev/null; echo $? >rc.txt; }"
      " | { IFS= read -r first; echo \"$first\" >first.txt; kill -TERM \"$(cat pid.txt)\"; cat >rest.txt; }");
  EXPECT_EQ(ReadFile("rc.txt"), "143\n") << ReadFile("stderr.txt");
  ASSERT_TRUE(Exists("report.json"));
  const json report = json::parse(ReadFile("report.json"));
  EXPECT_EQ(report["interrupted"], true);
  EXPECT_EQ(report["jobs"], (json{{"asked", 4}, {"used", 4}}));
  const json& documents = report["documents"];
  ASSERT_GT(documents.size(), 0u);
  ASSERT_LT(documents.size(), static_cast<std::size_t>(kFolders * kPerFolder));
  EXPECT_EQ(report["summary"]["written"], documents.size());

  // The documents reported are in batch order, one line each, in that order too.
  const std::string lines = ReadFile("first.txt") + ReadFile("rest.txt");
  std::size_t at = 0;
  std::string previous;
  for (const json& document : documents) {
    const std::string id = document["id"];
    EXPECT_LT(previous, id);
    previous = id;
    const std::string name = id.substr(id.find_last_of('\\') + 1);
    at = lines.find(name, at);
    ASSERT_NE(at, std::string::npos) << "no line for " << id << " in its place";
  }
  // Exactly the documents reported are on disk, each whole, and no temporary file is left.
  std::size_t onDisk = 0;
  for (int f = 0; f < kFolders; ++f) onDisk += OnDisk(f).size();
  EXPECT_EQ(onDisk, documents.size());
}

// One worker killed while the run goes on (by a termination request to it alone, or by SIGKILL): the others
// finish, every document of the batch is in the report, those the lost worker did not report as unknown
// with where they were to go, and the run says it is incomplete. A rerun with modified="auto" completes it.
struct LostCase {
  const char* signal;
  bool keepTree;  // every phase in the workers; else the save alone
};

class JobsLost : public JobsTree, public ::testing::WithParamInterface<LostCase> {
 protected:
  // More documents a worker than its results that the pipes and the parent hold while the parent waits on
  // its unread standard output: no worker can end before the reader reads.
  static constexpr int kPerFolder = 2000;
  void SetUp() override {
    EndToEnd::SetUp();
    MakeTree(kPerFolder, " modified=\"auto\"", GetParam().keepTree);
  }
};

TEST_P(JobsLost, EveryDocumentIsReportedAndTheRerunCompletesTheRun) {
  // The reader reads nothing until it has killed one worker (a child of the program) with the signal.
  Shell(
      "{ sh -c 'echo $$ >pid.txt; exec \"$0\" \"$@\"' " + Quoted(Program()) +
      " run batch.xml --no-progress --jobs 4 --report report.json 2>stderr.txt </dev/null; echo $? >rc.txt; }"
      " | { until [ -s pid.txt ]; do sleep 0.01; done; p=$(cat pid.txt); n=0;"
      " until [ \"$(cat /proc/$p/task/*/children 2>/dev/null | wc -w)\" -ge 4 ] || [ $n -ge 3000 ];"
      " do sleep 0.01; n=$((n+1)); done;"
      " w=$(cat /proc/$p/task/*/children | tr ' ' '\\n' | grep . | tail -n 1); kill -" +
      std::string(GetParam().signal) + " \"$w\"; cat >lines.txt; }");
  EXPECT_EQ(ReadFile("rc.txt"), "2\n") << ReadFile("stderr.txt");
  ASSERT_TRUE(Exists("report.json"));
  const json report = json::parse(ReadFile("report.json"));
  EXPECT_EQ(report["interrupted"], false);
  EXPECT_EQ(report["jobs"], (json{{"asked", 4}, {"used", 4}}));
  const json& documents = report["documents"];
  ASSERT_EQ(documents.size(), static_cast<std::size_t>(kFolders * kPerFolder));

  // The unknown documents are one folder's (its worker's), each with the target it was to write.
  std::map<std::string, std::set<std::string>> byStatus;
  std::set<int> lostFolders;
  std::string previous;
  for (const json& document : documents) {
    const std::string id = document["id"], status = document["status"];
    EXPECT_LT(previous, id);
    previous = id;
    const std::string name = id.substr(id.find_last_of('\\') + 1);
    const int folder = id[id.find_last_of('\\') - 1] - '0';
    byStatus[status].insert("f" + std::to_string(folder) + "/" + name);
    if (status != "unknown") continue;
    lostFolders.insert(folder);
    const fs::path planned = fs::canonical(Native("out/f" + std::to_string(folder))) / name;
    EXPECT_EQ(document["planned"]["target"], planned.string()) << document;
    EXPECT_EQ(document["save"], nullptr);
  }
  ASSERT_EQ(lostFolders.size(), 1u) << report["summary"];
  const std::size_t unknown = byStatus["unknown"].size(), written = byStatus["written"].size();
  EXPECT_GT(unknown, 0u);
  EXPECT_EQ(written + unknown, documents.size()) << report["summary"];
  EXPECT_EQ(report["summary"]["unknown"], unknown);
  EXPECT_EQ(report["summary"]["written"], written);
  EXPECT_EQ(report["incomplete"]["unknown"], unknown);
  const std::string why = report["incomplete"]["why"];
  EXPECT_NE(why.find("worker"), std::string::npos) << why;
  EXPECT_NE(why.find(std::to_string(unknown) + " of its documents not reported"), std::string::npos) << why;
  EXPECT_EQ(report["fatal"], why);

  // A problem line for each unknown document, and the summary counts them.
  const std::string err = ReadFile("stderr.txt");
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = err.find("\nunknown ", at)) != std::string::npos; ++at) ++lines;
  lines += err.rfind("unknown ", 0) == 0;
  EXPECT_EQ(lines, unknown) << err.substr(0, 2000);
  EXPECT_NE(ReadFile("lines.txt").find(", " + std::to_string(unknown) + " unknown"), std::string::npos);

  // On disk: every document reported written, and of the unknown ones at most the one the worker was at.
  const int lost = *lostFolders.begin();
  for (int f = 0; f < kFolders; ++f) {
    for (const std::string& name : OnDisk(f)) {
      const std::string document = "f" + std::to_string(f) + "/" + name;
      if (f == lost && byStatus["unknown"].count(document)) continue;
      EXPECT_EQ(byStatus["written"].count(document), 1u) << document;
    }
  }
  EXPECT_LE(OnDisk(lost).size(), static_cast<std::size_t>(kPerFolder - unknown) + 1);

  // The rerun writes what is missing and leaves the rest.
  const Outcome again = Run(RunBatch() + " --jobs 4");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.report["summary"]["unknown"], 0);
  EXPECT_EQ(again.report["summary"]["written"].get<std::size_t>() +
                again.report["summary"]["unchanged"].get<std::size_t>(),
            documents.size());
  EXPECT_GE(again.report["summary"]["written"].get<std::size_t>(), unknown - 1);
  for (int f = 0; f < kFolders; ++f) EXPECT_EQ(OnDisk(f).size(), static_cast<std::size_t>(kPerFolder));
}

INSTANTIATE_TEST_SUITE_P(Signals, JobsLost,
                         ::testing::Values(LostCase{"TERM", true}, LostCase{"KILL", true},
                                           LostCase{"KILL", false}),
                         [](const ::testing::TestParamInfo<LostCase>& iInfo) {
                           return std::string(iInfo.param.signal) +
                                  (iInfo.param.keepTree ? "" : "FlatTargets");
                         });

// A shard stopped by a signal while it saves (with one worker and with eight) or before it took its share
// (while it admits the batch), the two others run to their end: every report has every field, and their
// merge is the report of a stopped run, with the documents done in batch order, and the stopped shard's exit
// code. On disk are the documents reported, no others.
TEST_F(JobsStopped, TheMergeOfShardsOneOfWhichWasStoppedIsTheReportOfAStoppedRun) {
  // Refused candidates come first in the batch, each one's line on standard error as it is refused: to stop
  // a shard during its admission the reader takes the first of them, signals, and only then reads on. The
  // lines fill the pipe long before the admission ends, so the run is held there until the signal has come.
  std::string refused;
  for (int i = 0; i < 3000; ++i)
    refused += "<Document>C:\\src\\f0\\gone" + std::to_string(i) + ".model</Document>";
  std::string batch = ReadFile("batch.xml");
  const std::string input = "<Input provider=\"File\">";
  WriteFile("batch.xml", batch.insert(batch.find(input) + input.size(), refused));
  const struct {
    const char* jobs;
    const char* signal;
    const char* code;
    bool inAdmission;
    const char* piped;  // the redirections of the run: the lines the reader signals at go to its pipe
  } cases[] = {{"1", "INT", "130", false, "2>stderr.txt"},
               {"8", "TERM", "143", false, "2>stderr.txt"},
               {"1", "INT", "130", true, "2>&1 >/dev/null"}};
  for (const auto& c : cases) {
    for (int f = 0; f < kFolders; ++f) {
      fs::remove_all(Native("out/f" + std::to_string(f)));
      fs::create_directories(Native("out/f" + std::to_string(f)));
    }
    for (const char* shard : {"0", "2"})
      ASSERT_EQ(Run(RunBatch() + " --shard " + shard + "/3 --report " +
                        Quoted(Native(std::string("r") + shard + ".json")),
                    false)
                    .exitCode,
                1);  // the refused candidates
    Shell("{ sh -c 'echo $$ >pid.txt; exec env --default-signal=INT,TERM \"$0\" \"$@\"' " +
          Quoted(Program()) + " run batch.xml --no-progress --jobs " + c.jobs +
          " --shard 1/3 --report r1.json " + c.piped + " </dev/null; echo $? >rc.txt; }" +
          " | { IFS= read -r first; kill -" + c.signal + " \"$(cat pid.txt)\"; cat >/dev/null; }");
    ASSERT_EQ(ReadFile("rc.txt"), std::string(c.code) + "\n") << c.jobs << ReadFile("stderr.txt");

    std::vector<json> shards;
    std::size_t done = 0;
    for (const char* name : {"r0.json", "r1.json", "r2.json"}) {
      shards.push_back(json::parse(ReadFile(name)));
      for (const char* field : {"exitCode", "dryRun", "interrupted", "jobs", "identity", "shard", "summary",
                                "candidates", "documents", "notifications", "returnCode"})
        EXPECT_TRUE(shards.back().contains(field))
            << name << " has no " << field << " with --jobs " << c.jobs;
      EXPECT_EQ(shards.back()["shard"]["positions"].size(), shards.back()["documents"].size()) << name;
      done += shards.back()["documents"].size();
    }
    ASSERT_EQ(shards[1]["interrupted"], true);
    if (c.inAdmission) {
      // It knows neither its share nor how many documents the batch has.
      ASSERT_LT(shards[1]["summary"]["candidates"], shards[0]["summary"]["candidates"])
          << "shard 1 was not stopped in its admission";
      EXPECT_EQ(shards[1]["shard"],
                (json{{"index", 1}, {"count", 3}, {"of", 0}, {"positions", json::array()}}));
    } else {
      ASSERT_LT(shards[1]["documents"].size(), shards[0]["documents"].size())
          << "shard 1 was not stopped early";
    }

    const Outcome o = Run("report merge " + Quoted(Native("r0.json")) + " " + Quoted(Native("r1.json")) +
                              " " + Quoted(Native("r2.json")) + " -o " + Quoted(Native("all.json")),
                          false);
    ASSERT_EQ(std::to_string(o.exitCode), c.code) << o.err;
    const json merged = json::parse(ReadFile("all.json"));
    EXPECT_EQ(merged["interrupted"], true);
    EXPECT_EQ(merged["exitCode"], o.exitCode);
    EXPECT_EQ(merged["candidates"], shards[0]["candidates"]);
    ASSERT_EQ(merged["documents"].size(), done);
    EXPECT_EQ(merged["summary"]["written"], done);
    // Each shard's documents in their places in the batch: in batch order, as each shard has them.
    std::map<int, json> byPosition;
    for (const json& shard : shards)
      for (std::size_t i = 0; i < shard["documents"].size(); ++i)
        byPosition[shard["shard"]["positions"][i].get<int>()] = shard["documents"][i];
    std::size_t at = 0;
    for (const auto& [position, document] : byPosition)
      EXPECT_EQ(merged["documents"][at++]["id"], document["id"]) << "position " << position;
    std::size_t onDisk = 0;
    for (int f = 0; f < kFolders; ++f) onDisk += OnDisk(f).size();
    EXPECT_EQ(onDisk, done) << c.jobs << " " << c.signal;
  }
}

#endif
