// Message catalogs: the shipped files, parameters, languages and the record of rendered messages.
#include "VELCatalogs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "PLMBatchTestPrinting.h"
#include "VELTempDirTest.h"

namespace {

// Checks message catalogs from two sides: the shipped .cat files as plain text, and what
// read_errmsg and read_catalog render from them. The VELCatalogFiles tests parse the files with
// RawEntries and compare languages, while the VELCatalogsTest fixture writes small catalogs into a
// temporary folder and loads them through VELCatalogs. Language, loaded texts and the record of
// rendered messages outlive a single call, so the order of loading, switching and rendering
// matters within a test. The comparison with the compiled-in texts therefore runs in a process of
// its own.
const char* const kCatalog = "VELErrorReporter_PLMBATCH";
// These numbers and kKeys must together match the shipped file exactly: 12 numbers and 3 keys make
// the 15 entries expected per language. A message added to the catalog has to be added here too.
const int kNumbers[] = {70, 71, 73, -100, -101, 78, -103, -104, -81, 74, 79, 81};
const char* const kKeys[] = {"Fatal_PLMBATCH_NoObjectsRetrieved.LongHelp1",
                             "Warning_PLMBATCH_ObjectsNotRetrieved.LongHelp1",
                             "Warning_PLMBATCH_ObjectsNotRetrieved.ObjectXMLIdentifier"};
const char* const kLabel = "Warning_PLMBATCH_ObjectsNotRetrieved.ObjectXMLIdentifier";
const char* const kHostCatalog = "PLMBatchHost";  // the texts of the plmbatch program, all by key

std::string CatalogFile(const std::string& iFolder, const std::string& iLanguage,
                        const std::string& iCatalog = kCatalog) {
  // For example, the folder "cat" with "fr" and kHostCatalog gives "cat/fr/PLMBatchHost.cat".
  return iFolder + "/" + iLanguage + "/" + iCatalog + ".cat";
}

// The left-hand sides of a catalog file and their raw right-hand sides, read plainly.
std::map<std::string, std::string> RawEntries(const std::string& iPath) {
  std::ifstream in(iPath);
  // A file that cannot be opened fails the test but does not stop it; the caller then gets an
  // empty map.
  EXPECT_TRUE(in) << iPath;
  std::map<std::string, std::string> entries;
  for (std::string line; std::getline(in, line);) {
    // Stricter than the loader, which also accepts "Test.Key=no blank": an entry without a blank
    // on both sides of "=" is skipped here and shows up as a wrong count.
    const auto equal = line.find(" = ");
    if (line.empty() || line[0] == '#' || equal == std::string::npos) continue;
    // Escapes stay undecoded, so a line break in a message is still a backslash and an "n" in the
    // value.
    entries[line.substr(0, equal)] = line.substr(equal + 3);
  }
  return entries;
}

VELUnicodeString Message(int iNumber, const char* iParameter) {
  const VELUnicodeString parameter(iParameter);
  return read_errmsg(iNumber, 1, &parameter);
}

class VELCatalogsTest : public VELTempDirTest {
 protected:
  // Language and record are reset so that the next test starts in English with nothing recorded.
  // No step here unloads catalogs, so a new test should use numbers and keys that no other test
  // relies on.
  void TearDown() override {
    VELCatalogs::SetLanguage("en");
    VELCatalogs::TakeRendered();
    VELTempDirTest::TearDown();
  }
  // The file lands in <temporary folder>/<language>/, the layout that LoadDirectory(Native())
  // reads.
  void WriteCatalog(const std::string& iLanguage, const std::string& iText) {
    std::filesystem::create_directories(Native(iLanguage));
    WriteFile(iLanguage + "/" + kCatalog + ".cat", iText);
  }
};

TEST(VELCatalogFiles, EveryMessageInEveryLanguage) {
  for (const char* language : {"en", "fr"}) {
    const auto entries = RawEntries(CatalogFile(PLMBATCH_CATALOG_SOURCE_DIR, language));
    // The count catches surplus entries; the lookups below catch missing ones.
    EXPECT_EQ(entries.size(), std::size(kNumbers) + std::size(kKeys)) << language;
    for (int number : kNumbers) {
      const auto found = entries.find(std::to_string(number));
      ASSERT_NE(found, entries.end()) << language << " " << number;
      EXPECT_NE(found->second.find("/p1"), std::string::npos) << language << " " << number;
      // Looks for the two characters backslash and "n" of the raw text, not for a real line break.
      EXPECT_TRUE(found->second.ends_with("\\n")) << language << " " << number;
    }
    for (const char* key : kKeys) {
      const auto found = entries.find(key);
      ASSERT_NE(found, entries.end()) << language << " " << key;
      // Both main texts take their count; the label takes nothing and ends with a blank.
      EXPECT_EQ(found->second.find("/p1") != std::string::npos, std::string(key) != kLabel)
          << language << " " << key;
      if (key == std::string(kLabel)) {
        EXPECT_TRUE(found->second.ends_with(" ")) << language;
      }
    }
  }
}

// The parameters a text takes: the numbers N of its /pN.
std::set<int> Parameters(const std::string& iText) {
  std::set<int> numbers;
  // atoi takes all the digits, so "/p12" counts as 12 and not as 1, and "/path" is passed over.
  // The cast is needed because isdigit is undefined for negative char values, which UTF-8 bytes
  // can give.
  for (std::size_t at = iText.find("/p"); at != std::string::npos; at = iText.find("/p", at + 1))
    if (at + 2 < iText.size() && std::isdigit(static_cast<unsigned char>(iText[at + 2])))
      numbers.insert(std::atoi(iText.c_str() + at + 2));
  return numbers;
}

TEST(VELCatalogFiles, TheHostTextsAreInEveryLanguageWithTheSameParameters) {
  const auto english = RawEntries(CatalogFile(PLMBATCH_CATALOG_SOURCE_DIR, "en", kHostCatalog));
  const auto french = RawEntries(CatalogFile(PLMBATCH_CATALOG_SOURCE_DIR, "fr", kHostCatalog));
  EXPECT_GT(english.size(), 20u);
  // Equal sizes, with every English key found in the French file, prove that both files have the
  // same keys.
  EXPECT_EQ(french.size(), english.size());
  for (const auto& [key, text] : english) {
    const auto found = french.find(key);
    ASSERT_NE(found, french.end()) << key;
    // Sets are compared, so a translation may reorder or repeat its parameters but not drop or add
    // one.
    EXPECT_EQ(Parameters(found->second), Parameters(text)) << key;
  }
}

bool IsNumber(const std::string& iKey, int& oNumber) {
  // Writing the number back rejects partial matches: "-100" passes, while "71x" reads as 71 and
  // "007" as 7, and neither gives its key again.
  return static_cast<bool>(std::istringstream(iKey) >> oNumber) && std::to_string(oNumber) == iKey;
}

std::string Rendered(const std::string& iKey, const char* iCatalog) {
  const VELUnicodeString parameter("P");
  int number = 0;
  // A numbered message is looked up without a catalog name, so iCatalog matters for keys only.
  return (IsNumber(iKey, number) ? read_errmsg(number, 1, &parameter)
                                 : read_catalog(iKey.c_str(), iCatalog, &parameter, 1))
      .ToUtf8();
}

// Exits with 0 when every text of the en files renders the same from the compiled-in table and from the
// loaded file.
[[noreturn]] void CompareCompiledInWithEnFile() {
  const char* const catalogs[] = {kCatalog, kHostCatalog};
  // Filled completely before LoadDirectory runs, since the texts rendered after that come from the
  // files. The catalog is part of the map key, so equal keys in two catalogs stay apart.
  std::map<std::pair<std::string, std::string>, std::string> compiled;
  for (const char* catalog : catalogs) {
    for (const auto& entry : RawEntries(CatalogFile(PLMBATCH_CATALOG_SOURCE_DIR, "en", catalog))) {
      int number = 0;
      // A number missing from the table is not caught here: it renders as "Message 71 P" and fails
      // the comparison further down.
      if (!IsNumber(entry.first, number) && !VELCatalogs::HasKey(entry.first.c_str(), catalog)) {
        std::cerr << "not compiled in: " << entry.first;
        std::exit(1);
      }
      compiled[{catalog, entry.first}] = Rendered(entry.first, catalog);
    }
  }
  // Two languages for each of the two catalogs make 4 files. With any other count the comparison
  // could pass on compiled-in texts alone, so it ends here.
  if (VELCatalogs::LoadDirectory(PLMBATCH_CATALOG_SOURCE_DIR) != 2 * static_cast<int>(std::size(catalogs)))
    std::exit(2);
  for (const auto& [where, text] : compiled) {
    const std::string file = Rendered(where.second, where.first.c_str());
    if (file != text) {
      std::cerr << where.second << ": compiled \"" << text << "\", file \"" << file << "\"";
      std::exit(3);
    }
  }
  std::exit(0);
}

// The compiled-in English is the en file. Checked in a fresh process, where no test has loaded a file yet.
TEST(VELCatalogFilesDeathTest, CompiledInEnglishEqualsTheEnFile) {
  // The threadsafe style starts the test program anew for the child; a plain fork would inherit
  // the catalogs that earlier tests loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CompareCompiledInWithEnFile(), ::testing::ExitedWithCode(0), "");
}

TEST_F(VELCatalogsTest, ParametersAndTextsWithoutCatalogEntry) {
  const VELUnicodeString english = Message(71, "C:\\in\\a.model");
  EXPECT_EQ(english, "The document C:\\in\\a.model was not found.\n");
  EXPECT_EQ(Message(-100, "x/p1"), "  refused candidate: x/p1\n");  // a parameter is never scanned again
  // With no parameter given, the placeholder stays in the text.
  EXPECT_EQ(read_errmsg(71, 0, nullptr), "The document /p1 was not found.\n");
  // An unknown number still yields a message: the number, then each parameter after a blank.
  // Unknown keys behave alike.
  EXPECT_EQ(Message(987654, "x"), "Message 987654 x");
  const VELUnicodeString parameters[] = {"a", "b"};
  EXPECT_EQ(read_errmsg(987655, 2, parameters), "Message 987655 a b");
  EXPECT_EQ(read_catalog("No.Such.Key", kCatalog, parameters, 1), "No.Such.Key a");
  // A count of 1 with a null array must be tolerated.
  EXPECT_EQ(read_catalog(kLabel, kCatalog, nullptr, 1), "Not retrieved: ");
  const VELUnicodeString count("2/5");
  EXPECT_EQ(read_catalog("Warning_PLMBATCH_ObjectsNotRetrieved.LongHelp1", kCatalog, &count, 1),
            "2/5 documents could not be retrieved.");
  EXPECT_FALSE(VELCatalogs::HasKey("No.Such.Key", kCatalog));
  EXPECT_FALSE(VELCatalogs::HasKey(kKeys[0], "OtherCatalog"));
}

TEST_F(VELCatalogsTest, TemplatesWithSeveralParameters) {
  WriteCatalog("en",
               "# comment\n"
               "990001 = /p2 before /p1, /p3 missing, /p12 and /p10\n"
               "990002 =    kept blanks \\t\\\\ \\x\r\n"
               "not a line\n"
               "Test.Key=no blank\n");
  ASSERT_EQ(VELCatalogs::LoadDirectory(Native()), 1);
  const VELUnicodeString parameters[] = {"one", "two"};
  // /p3 lies beyond the two parameters and stays as written. /p12 and /p10 are read as 12 and 10,
  // not as /p1 followed by a digit.
  EXPECT_EQ(read_errmsg(990001, 2, parameters), "two before one, /p3 missing, /p12 and /p10");
  EXPECT_EQ(read_errmsg(990002, 0, nullptr), "   kept blanks \t\\ \\x");
  EXPECT_EQ(read_catalog("Test.Key", kCatalog, nullptr, 0), "no blank");
}

TEST_F(VELCatalogsTest, LanguageSwitchAndFallBack) {
  EXPECT_EQ(VELCatalogs::LoadDirectory(PLMBATCH_CATALOG_BUILD_DIR),
            4);  // the copies beside the programs: two catalogs in two languages
  WriteCatalog("en", "Test.OnlyEnglish = only in English\n");
  ASSERT_EQ(VELCatalogs::LoadDirectory(Native()), 1);

  EXPECT_TRUE(VELCatalogs::SetLanguage("fr"));
  EXPECT_EQ(VELCatalogs::GetLanguage(), "fr");
  EXPECT_EQ(Message(71, "C:\\a"), "Le document C:\\a est introuvable.\n");
  // The literal is split because "c" is a hexadecimal digit and would otherwise be taken into the
  // \xA9 escape.
  EXPECT_EQ(read_catalog(kLabel, kCatalog, nullptr, 0),
            "Non r\xC3\xA9"
            "cup\xC3\xA9r\xC3\xA9 : ");
  // The French catalog lacks this key, so the English text answers, and HasKey counts that
  // fallback as well.
  EXPECT_EQ(read_catalog("Test.OnlyEnglish", kCatalog, nullptr, 0), "only in English");
  EXPECT_TRUE(VELCatalogs::HasKey("Test.OnlyEnglish", kCatalog));

  // A refused language does not leave French in place: it switches back to English.
  EXPECT_FALSE(VELCatalogs::SetLanguage("de"));
  EXPECT_EQ(VELCatalogs::GetLanguage(), "en");
  EXPECT_EQ(Message(71, "C:\\a"), "The document C:\\a was not found.\n");
}

TEST_F(VELCatalogsTest, FoldersThatCannotBeRead) {
  WriteFile("plain.txt", "x");
  EXPECT_EQ(VELCatalogs::LoadDirectory(Native("missing")), -1);
  EXPECT_EQ(VELCatalogs::LoadDirectory(Native("plain.txt")), -1);
  EXPECT_EQ(VELCatalogs::LoadDirectory(""), -1);
  // The folder now holds only plain.txt. 0 means readable but without catalogs, as opposed to -1
  // for a folder that cannot be read.
  EXPECT_EQ(VELCatalogs::LoadDirectory(Native()), 0);  // a folder without catalog files
}

TEST_F(VELCatalogsTest, TakeRenderedGivesThisThreadsNumberedMessages) {
  VELCatalogs::TakeRendered();
  Message(70, "C:\\a.model");
  read_catalog(kKeys[0], kCatalog, nullptr, 0);  // keyed messages are not recorded
  read_errmsg(-100, 0, nullptr);
  // The record is kept per thread, so message 79 must not appear in the two entries taken below.
  std::thread([] { Message(79, "other thread"); }).join();

  const std::vector<VELRenderedMessage> rendered = VELCatalogs::TakeRendered();
  ASSERT_EQ(rendered.size(), 2u);
  EXPECT_EQ(rendered[0].number, 70);
  EXPECT_EQ(rendered[0].parameter, "C:\\a.model");
  EXPECT_EQ(rendered[0].text, "The path C:\\a.model is not a document.\n");
  EXPECT_EQ(rendered[1].number, -100);
  EXPECT_EQ(rendered[1].parameter, "");
  // Taking the record also empties it.
  EXPECT_TRUE(VELCatalogs::TakeRendered().empty());
}

}  // namespace
