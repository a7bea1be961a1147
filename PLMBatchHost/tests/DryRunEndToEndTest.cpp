// End-to-end: a dry run is the plan of the run. On each tree, plmbatch --dry-run and then the real run give
// each document the same status, target, messages, code, back-ups and mapping, and the dry run leaves the
// disk as it was.
#include <functional>
#include <map>
#include <regex>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

// Everything under a folder, by relative path: file contents, "<folder>" for folders.
std::map<std::string, std::string> Tree(const std::string& iRoot) {
  // Keyed by path relative to the root and sorted by it, so two snapshots compare equal whatever
  // order the directory iterator yields its entries in.
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(iRoot)) {
    const std::string relative = fs::relative(e.path(), iRoot).generic_string();
    if (e.is_directory()) {
      // Folders get an entry of their own, so an empty folder that a dry run made would show as a
      // difference too.
      tree[relative] = "<folder>";
    } else {
      // Binary mode keeps the bytes as they are on disk; text mode on Windows would hide a change
      // of line ends.
      std::ifstream in(e.path(), std::ios::binary);
      tree[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

// What a report says each document's save did, with the time stamps of back-up names made uniform (the two
// runs take place in different seconds).
std::vector<std::string> Stories(const json& iReport) {
  // Turns PUMP.model.DLC.2024.05.06_07.08.09 into PUMP.model.DLC.<stamp>. Whatever follows the
  // seconds is kept, and so still compared.
  static const std::regex stamp(R"(\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d)");
  std::vector<std::string> stories;
  // The report is const, and nlohmann's operator[] must not be given a missing key there: the
  // caller checks first that the report is an object.
  for (const json& d : iReport["documents"]) {
    std::string story = d["display"].get<std::string>() + " " + d["status"].get<std::string>() + " " +
                        d["mapping"].dump() + " conflict=" + d["conflict"].dump();
    // A document whose save is no object is told by its status, mapping, conflict and back-ups
    // alone.
    if (d["save"].is_object()) {
      story += " code=" + d["save"]["code"].dump() + " target=" + d["save"]["target"].dump();
      for (const json& m : d["save"]["messages"])
        story += " [" + m["number"].dump() + " " + m["parameter"].get<std::string>() + "]";
    }
    for (const json& backUp : d["backups"]) story += " back-up " + backUp.get<std::string>();
    // The mask is applied to the finished story, so a stamp inside a target or a message parameter
    // is made uniform as well.
    stories.push_back(std::regex_replace(story, stamp, ".DLC.<stamp>"));
  }
  return stories;
}

TEST_F(EndToEnd, ADryRunHasTheOutcomesOfTheRun) {
  // Left open on purpose: the cases append their own tags and the closing Output element.
  const std::string mapped = R"(<Output provider="File">
    <Tag name="Directory_mapping">
      <Value>IN=C:\src\parts OUT=D:\released\parts RES=p</Value>
      <Value>IN=C:\src\drawings OUT=D:\released\drawings RES=d</Value>
    </Tag>)";
  // Two sources share the name PUMP.model, so they compete for one target name wherever both go to
  // one folder; VALVE.model has no rival.
  const std::string twoPumps = R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\copy\PUMP.model</Document><Document>C:\src\parts\VALVE.model</Document></Input>)";
  struct Case {
    const char* what;
    std::function<void()> prepare;  // the receiving tree and the batch
  };
  const Case cases[] = {
      {"a flat target whose folder is missing",
       [&] { WriteBatch(AllSources(), R"(<Output provider="File"/>)"); }},
      {"levels that cannot be made: the fallback to \\ PLMBATCH \\",
       [&] {
         fs::create_directories(Native("out/inbox"));
         WriteBatch(AllSources(), R"(<Output provider="File">
           <Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D:\new\rel\x RES=p</Value></Tag>
           <Tag name="KeepFileTree"><Value>Yes</Value></Tag></Output>)");
       }},
      {"levels the first document makes and the next ones find",
       [&] {
         // Only out/released exists, so deep and er are still to be made. The dry run makes
         // neither, and must yet tell the later documents' outcome as if the first had made them.
         fs::create_directories(Native("out/released"));
         WriteBatch(AllSources(), R"(<Output provider="File">
           <Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D:\released\deep\er RES=p</Value></Tag>
           <Tag name="KeepFileTree"><Value>Yes</Value></Tag></Output>)");
       }},
      {"a read-only receiving folder",
       [&] {
         fs::create_directories(Native("out/inbox"));
         // Read and search without write: the folder can be listed, but its owner may not create
         // entries in it. No fixed status is expected, only that both runs agree.
         fs::permissions(Native("out/inbox"), fs::perms::owner_read | fs::perms::owner_exec);
         WriteBatch(AllSources(), R"(<Output provider="File"/>)");
       }},
      {"present targets, replacing off",
       [&] {
         WriteFile("out/released/parts/PUMP.model", "pump v1");
         fs::create_directories(Native("out/released/drawings"));
         WriteBatch(AllSources(), mapped + "</Output>");
       }},
      {"present targets, replaced with back-ups",
       [&] {
         // Both targets hold text other than their sources (pump v1 against pump v2), while the
         // drawing's target is new: replaced and fresh files occur in one batch.
         WriteFile("out/released/parts/PUMP.model", "pump v1");
         WriteFile("out/released/parts/VALVE.model", "valve v0");
         fs::create_directories(Native("out/released/drawings"));
         WriteBatch(AllSources(), mapped + R"(<Tag name="File_replace"><Value>Yes</Value></Tag>
           <Tag name="SaveBackUpData"><Value>Yes</Value></Tag></Output>)");
       }},
      {"renaming ifExist",
       [&] {
         // PUMP.model is taken and VALVE.model is free, so the batch has a name of either kind.
         WriteFile("out/released/parts/PUMP.model", "pump v1");
         fs::create_directories(Native("out/released/drawings"));
         WriteBatch(AllSources(), mapped + R"(<Tag name="Rename_scope"><Value>ifExist</Value></Tag>
           <Tag name="Append_string_status"><Value>Yes</Value></Tag>
           <Tag name="Append_string"><Value>_V2</Value></Tag></Output>)");
       }},
      {"flat duplicates",
       [&] {
         fs::create_directories(Native("out/inbox"));
         WriteBatch(twoPumps, R"(<Output provider="File"/>)");
       }},
      {"two folders into one target: the second replaces what the first wrote",
       [&] {
         // No PUMP.model is on disk beforehand. The second document meets a file that only the
         // real run has written, so the dry run has to count its own earlier targets.
         fs::create_directories(Native("out/released"));
         WriteBatch(twoPumps, R"(<Output provider="File">
           <Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D:\released RES=p</Value>
             <Value>IN=C:\src\copy OUT=D:\released RES=p</Value></Tag>
           <Tag name="KeepFileTree"><Value>Yes</Value></Tag>
           <Tag name="File_replace"><Value>Yes</Value></Tag>
           <Tag name="SaveBackUpData"><Value>Yes</Value></Tag></Output>)");
       }},
      {"a host save",
       [&] {
         WriteFile("out/hostsave/VALVE.model", "valve v0");
         WriteBatchFile(R"(<Batch>
  <Drive letter="C" root="vault"/><Drive letter="D" root="out"/>
  <MappingDirectory key="\ DEFAULT \">D:\hostsave</MappingDirectory>)" +
                        twoPumps + R"(<Output provider="File" save="host"/></Batch>)");
       }},
  };
  // Lies under C:\src, so AllSources() finds four documents with it. Being in the vault, it
  // outlasts the clearing of out/ for each case.
  WriteFile("vault/src/copy/PUMP.model", "another pump");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;  // the read-only folder of an earlier case, if any, is made writable to go
    fs::permissions(Native("out/inbox"), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Native("out"));
    fs::create_directories(Native("out"));
    c.prepare();
    // Taken after prepare(), so that the case's own files do not count as changes.
    const auto before = Tree(Native("out"));
    Outcome dry = Run(RunBatch() + " --dry-run");
    EXPECT_EQ(Tree(Native("out")), before) << "the dry run changed the disk";
    // The real run comes second because it changes the tree; both runs start alike only if the dry
    // run left everything in place.
    Outcome real = Run(RunBatch());
    EXPECT_EQ(dry.exitCode, real.exitCode) << dry.out << dry.err << real.out << real.err;
    // Stories() indexes into the reports, so a run that left none ends the whole test here, with
    // the remaining cases not tried.
    ASSERT_TRUE(dry.report.is_object() && real.report.is_object()) << dry.err << real.err;
    EXPECT_EQ(Stories(dry.report), Stories(real.report));
    EXPECT_EQ(dry.report["summary"]["failed"], real.report["summary"]["failed"]);
    EXPECT_EQ(dry.report["summary"]["written"], real.report["summary"]["written"]);
  }
}

}  // namespace
