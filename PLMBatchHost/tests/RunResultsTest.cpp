// The packed results of a run give back every entry exactly as it was stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostPaths.h"
#include "RunResults.h"

namespace plmbatch {
namespace {

// Turns a document into one string, so that a single EXPECT_EQ compares all the fields named here
// and a failure prints both sides. A field added to DocumentResult goes unchecked by the tests
// that compare through this function until it is added here too. The target is written as
// "target=" plus its value or as "no target", which keeps an empty target apart from an absent
// one.
std::string Describe(const DocumentResult& iDoc) {
  std::string text =
      iDoc.id + "|" + iDoc.display + "|" + std::to_string(iDoc.modified) + std::to_string(iDoc.opened) +
      std::to_string(iDoc.saveAttempted) + "|" + std::to_string(iDoc.openResult) + "," +
      std::to_string(iDoc.openCode) + "," + iDoc.openReport + "|" + std::to_string(iDoc.saveResult) + "," +
      std::to_string(iDoc.saveCode) + "," + iDoc.saveReport + "|" +
      (iDoc.save.target ? "target=" + *iDoc.save.target : "no target") + "|" + iDoc.save.targetReal + "|" +
      iDoc.save.reason + "|" + std::to_string(static_cast<int>(iDoc.save.status)) + "," +
      std::to_string(iDoc.save.code) + "|mapping " + std::to_string(iDoc.save.placed) +
      std::to_string(iDoc.save.mappingLine) + std::to_string(iDoc.save.fallback) + "|conflict " +
      std::to_string(iDoc.conflict);
  // Back-ups and messages are appended in stored order, each behind its own separator, so a lost,
  // added or reordered entry changes the string.
  for (const std::string& backUp : iDoc.save.backUps) text += "|back-up " + backUp;
  for (const MessageRecord& m : iDoc.messages)
    text += "|" + std::to_string(m.number) + ":" + m.parameter + ":" + m.text;
  return text;
}

// The display is derived from the identifier by ForDisplay, the same comparison by which the
// update test below chooses how to store an entry.
DocumentResult Opened(const std::string& iId) {
  DocumentResult doc;
  doc.id = iId;
  doc.display = ForDisplay(iId);
  doc.opened = true;
  return doc;
}

// Five entries whose order matters to the tests: they use entries 0 and 1 by index, and the count
// of named documents relies on exactly one entry, the last, having an empty identifier.
std::vector<DocumentResult> Documents() {
  std::vector<DocumentResult> docs;
  DocumentResult written = Opened("Z:\\in\\a.model");
  written.saveAttempted = true;
  written.saveReport = "written to Z:\\out\\a.model\n";
  // The message repeats the save's target as its parameter and the save report as its text; the
  // next document has a report and a target that match none of its messages.
  written.messages = {{-104, "Z:\\out\\a.model", "written to Z:\\out\\a.model\n"}};
  written.save.target = "Z:\\out\\a.model";
  written.save.status = PLMBatchSaveStatus::Written;
  docs.push_back(written);

  DocumentResult failed = Opened("Z:\\in\\b.model");
  failed.modified = false;
  failed.openReport = "opened late";
  failed.saveAttempted = true;
  failed.saveResult = E_FAIL;
  failed.saveCode = 79;
  failed.saveReport = "a report of its own";
  failed.messages = {{-81, "Z:\\out\\b.model", "replaced"}, {79, "Z:\\out\\b.model", "copy failed"}};
  failed.save.target = "Z:\\elsewhere\\b.model";  // not a message's parameter
  failed.save.targetReal = "/real/elsewhere/b.model";
  failed.save.reason = "the disk is full";
  failed.save.status = PLMBatchSaveStatus::Failed;
  failed.save.code = 79;
  // Neither name begins with this save's target, and the two differ in their base name, so both
  // have to come back as given.
  failed.save.backUps = {"Z:\\out\\b.model.DLC.2026.01.02_03.04.05",
                         "Z:\\out\\c.model.DLC.2026.01.02_03.04.05.1"};
  failed.save.placed = true;
  failed.save.mappingLine = 3;
  failed.save.fallback = true;
  failed.conflict = true;
  docs.push_back(failed);

  DocumentResult unopened;
  unopened.id = "Z:\\in\\c.model";
  unopened.display = "shown otherwise";  // not what the drives give
  unopened.openResult = E_FAIL;
  unopened.openCode = 78;
  unopened.openReport = std::string(40000, 'r');  // longer than a block holds
  docs.push_back(unopened);

  // A target that is set but empty: Describe gives "target=" for it, where the unopened document
  // above gives "no target".
  DocumentResult emptyTarget = Opened("Z:\\in\\d.model");
  emptyTarget.saveAttempted = true;
  emptyTarget.save.target = "";
  emptyTarget.save.status = PLMBatchSaveStatus::NotWritten;
  docs.push_back(emptyTarget);

  docs.push_back(DocumentResult{});  // no identifier at all
  return docs;
}

TEST(RunResults, DocumentsComeBackAsStored) {
  const std::vector<DocumentResult> cases = Documents();
  DocumentResults packed;
  // The five special entries go in first, so the 3000 that follow must leave them intact.
  for (const DocumentResult& doc : cases) packed.push_back(doc);
  // Enough texts to fill several blocks.
  for (int i = 0; i < 3000; ++i)
    packed.push_back(Opened("Z:\\many\\document_" + std::to_string(i) + ".model"));
  ASSERT_EQ(packed.size(), cases.size() + 3000);
  // Read only after all the pushes, which shows that growth does not disturb the earliest entries.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Describe(packed[i]), Describe(cases[i])) << i;
  EXPECT_EQ(packed[cases.size() + 2999].id, "Z:\\many\\document_2999.model");
  std::size_t seen = 0;
  // Iteration must visit each entry once: of 5 + 3000 = 3005 entries one has no identifier, which
  // leaves 3004, that is 5 + 2999.
  for (const DocumentResult& doc : packed) seen += doc.id.empty() ? 0 : 1;
  EXPECT_EQ(seen, cases.size() + 2999);
}

// Follows a document through two steps: it is stored with what its opening gave, then Update
// brings the save's results. The identifier and the display must stay those of the first step.
TEST(RunResults, AnUpdatedDocumentTakesItsNewResultsAndKeepsItsName) {
  const std::vector<DocumentResult> cases = Documents();
  DocumentResults packed;
  for (const DocumentResult& doc : cases) {
    DocumentResult open = doc;  // what is known once it is opened
    open.saveAttempted = false;
    open.saveReport.clear();
    open.messages.clear();
    open.save = SaveRecord();
    // An entry whose display is what ForDisplay gives is pushed with a false one, "not read". The
    // comparisons below still expect the true display, so PushWithDrivesDisplay must not rely on
    // the text handed to it. The other displays are stored as they are.
    if (open.display == ForDisplay(open.id)) {
      open.display = "not read";
      packed.PushWithDrivesDisplay(open);
    } else {
      packed.push_back(open);
    }
  }
  // Goes from the last entry to the first, so that results arrive in another order than the
  // entries. The test i-- > 0 compares before it decrements: with 5 entries the body sees 4 down
  // to 0, and the unsigned index is never used after wrapping.
  for (std::size_t i = cases.size(); i-- > 0;) {
    DocumentResult saved = cases[i];
    // Update receives an empty display here, yet the loop below expects the one stored at the
    // push.
    saved.display.clear();  // as WithoutDisplay gives it
    EXPECT_EQ(packed.WithoutDisplay(i).display, "");
    packed.Update(i, saved);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Describe(packed[i]), Describe(cases[i])) << i;
    EXPECT_EQ(packed.Display(i), cases[i].display) << i;
    EXPECT_EQ(packed.Opened(i), cases[i].opened) << i;
    EXPECT_EQ(packed.Status(i), cases[i].save.status) << i;
  }
  // Everything but the identifier and the display equals what entry 0 already holds, so the entry
  // must read as before. Entry 1 is checked as well, since an update must not spill into its
  // neighbour.
  DocumentResult renamed = cases[0];
  renamed.id = "Z:\\in\\renamed.model";
  renamed.display = "renamed";
  packed.Update(0, renamed);
  EXPECT_EQ(Describe(packed[0]), Describe(cases[0]));
  EXPECT_EQ(Describe(packed[1]), Describe(cases[1]));
}

TEST(RunResults, TruncatingKeepsTheFirstEntriesWholeAndTakesMore) {
  const std::vector<DocumentResult> cases = Documents();
  DocumentResults packed;
  // Each entry starts with only its identifier, its display and the opened flag; the rest of
  // entries 0 and 1 must come from the updates.
  for (const DocumentResult& doc : cases) packed.push_back(Opened(doc.id));
  // Saved out of order: the first entry's messages lie after the second's, which truncation drops.
  packed.Update(1, cases[1]);
  packed.Update(0, cases[0]);
  packed.Truncate(1);
  ASSERT_EQ(packed.size(), 1u);
  EXPECT_EQ(Describe(packed[0]), Describe(cases[0]));
  // New texts stored after the truncation must not overwrite those entry 0 still uses, so entry 0
  // is compared again after this push.
  packed.push_back(cases[1]);
  EXPECT_EQ(Describe(packed[0]), Describe(cases[0]));
  EXPECT_EQ(Describe(packed[1]), Describe(cases[1]));
  packed.Truncate(5);  // more than it holds: nothing changes
  EXPECT_EQ(packed.size(), 2u);
}

TEST(RunResults, CandidatesComeBackAsStored) {
  // The rows vary how the texts relate: the path equals the converted form or differs from it, the
  // converted form is empty in the last row, and the two texts after the verdict are both empty,
  // equal, or such that one begins with the other.
  const CandidateResult cases[] = {
      {"Z:\\in\\a.model", "Z:\\in\\a.model", ForDisplay("Z:\\in\\a.model"), 0, "", "", {}},
      {"in/b.model",
       "Z:\\in\\b.model",
       ForDisplay("Z:\\in\\b.model"),
       0,
       "",
       "",
       {true, 0, 1766707200123456789}},
      {"Q:\\x.model",
       "Q:\\x.model",
       "Q:\\x.model",
       72,
       "not found\n  refused: Q:\\x.model\n",
       "not found\n",
       {}},
      {"bad\\name",
       "",
       "bad\\name",
       71,
       "cannot be a Windows file name",
       "cannot be a Windows file name",
       {}},
  };
  CandidateResults packed;
  for (const CandidateResult& c : cases) packed.push_back(c);
  ASSERT_EQ(packed.size(), std::size(cases));
  std::size_t i = 0;
  // The index runs beside the iterator, so the whole entry and the separate Verdict(i) are checked
  // against the same row; the trace names that row's path when a check fails.
  for (const CandidateResult& c : packed) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(c.path, cases[i].path);
    EXPECT_EQ(c.converted, cases[i].converted);
    EXPECT_EQ(c.display, cases[i].display);
    EXPECT_EQ(c.verdict, cases[i].verdict);
    EXPECT_EQ(packed.Verdict(i), cases[i].verdict);
    EXPECT_EQ(c.message, cases[i].message);
    EXPECT_EQ(c.reason, cases[i].reason);
    ++i;
  }
}

}  // namespace
}  // namespace plmbatch
