// The batch file reader: a good file read whole, and each kind of bad file refused with its line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "BatchFile.h"
#include "HostPaths.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace plmbatch {
namespace {

// Feeds batch XML to ParseBatchText as text, or to ReadBatchFile as a file on disk, and checks
// either the filled BatchFile or the error string. Both return a bool, so a good case asserts true
// and prints the error on failure, while a bad case expects false and looks for its message.
// Messages start with the name given for the batch, such as "b.xml", and where the fault has a
// place, with its line. The last tests follow a relative document path through batch.folder and
// ToProviderPath, and check which XML references are accepted.
TEST(BatchFile, ReadsEveryElementOfAGoodFile) {
  const std::string text = R"(<Batch owner="1" modified="no" durable="yes">
  <Drive letter="c" root="vault"/>
  <Variable name="REPLACE" value="Yes"/>
  <DocumentType extension="model" name="Model"/>
  <MappingDirectory key="\ PLMBATCH \">C:\out</MappingDirectory>
  <Input provider="File">
    <Tag name="MMLSelection"><Value>No</Value></Tag>
    <Document modified="yes">C:\src\a.model</Document>
    <Folder recursive="yes" include="*.model;*.drw">C:\src</Folder>
  </Input>
  <Output provider="File" save="host">
    <Tag name="Directory_mapping"><Value>IN=C:\a OUT=C:\b RES=x</Value><Value>IN=C:\c OUT=C:\d RES=y</Value></Tag>
    <Tag name="ResetAll"/>
  </Output>
</Batch>)";
  BatchFile batch;
  std::string error;
  ASSERT_TRUE(ParseBatchText(text, "b.xml", "/tmp", batch, error)) << error;
  EXPECT_EQ(batch.owner, 1);
  EXPECT_EQ(batch.modified, plmbatch::Modified::No);
  EXPECT_TRUE(batch.durable);
  ASSERT_EQ(batch.drives.size(), 1u);
  // The letter is written "c" and comes back as 'C', so the reader stores drive letters in upper
  // case.
  EXPECT_EQ(batch.drives[0].letter, 'C');
  EXPECT_EQ(batch.drives[0].line, 2);
  EXPECT_EQ(batch.variables[0].value, "Yes");
  EXPECT_EQ(batch.mappingDirectories[0].name, "\\ PLMBATCH \\");
  EXPECT_EQ(batch.mappingDirectories[0].value, "C:\\out");
  EXPECT_EQ(batch.input.provider, "File");
  ASSERT_EQ(batch.input.documents.size(), 1u);
  // The document says yes while the batch says no. The reader keeps both, and the document's own
  // value is an optional, so that a document without the attribute can be told from one that sets
  // it.
  EXPECT_EQ(batch.input.documents[0].modified, std::optional<plmbatch::Modified>(plmbatch::Modified::Yes));
  ASSERT_EQ(batch.input.folders.size(), 1u);
  EXPECT_TRUE(batch.input.folders[0].recursive);
  EXPECT_EQ(batch.input.folders[0].include, (std::vector<std::string>{"*.model", "*.drw"}));
  EXPECT_EQ(batch.output.save, SaveMode::Host);
  ASSERT_EQ(batch.output.tags.size(), 2u);
  EXPECT_EQ(batch.output.tags[0].values.size(), 2u);
  // A <Tag> without a <Value> is accepted and gives an empty list, not a list holding one empty
  // string.
  EXPECT_TRUE(batch.output.tags[1].values.empty());
}

using namespace std::string_view_literals;

struct BadFile {
  std::string_view text;  // a literal with ""sv when it holds a NUL
  const char* expected;   // part of the message, line included
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadFile& iCase, std::ostream* oOut) {
  *oOut << '"' << iCase.expected << '"';
}

class BatchFileErrors : public ::testing::TestWithParam<BadFile> {};

// Building the std::string from the view keeps its length, so text after a NUL still reaches the
// parser. The message is searched for a part, so a case may leave out the file name and line when
// they are not its point.
TEST_P(BatchFileErrors, NameTheLineAndTheFault) {
  BatchFile batch;
  std::string error;
  EXPECT_FALSE(ParseBatchText(std::string(GetParam().text), "b.xml", "/tmp", batch, error));
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchFileErrors,
    ::testing::Values(
        BadFile{"<Batch>\n<Input provider=\"File\">\n</Batch>", "b.xml:3: not well-formed XML"},
        BadFile{"<Job/>", "b.xml:1: the root element must be <Batch>"},
        BadFile{"<Batch>\n  <Inpt provider=\"File\"/>\n</Batch>",
                "b.xml:2: <Inpt> is not allowed in <Batch>"},
        BadFile{"<Batch colour=\"red\"><Input provider=\"File\"/></Batch>",
                "b.xml:1: unknown attribute \"colour\""},
        BadFile{"<Batch>\n<Input provider=\"File\">\n<Tag "
                "name=\"Rename_scope\"><Value>Yes</Value><Value>No</Value></Tag>"
                "</Input></Batch>",
                "b.xml:3: the tag \"Rename_scope\" takes one value, not 2"},
        BadFile{"<Batch><Output provider=\"File\"/></Batch>", "the batch needs an <Input> element"},
        BadFile{"<Batch owner=\"one\"><Input provider=\"File\"/></Batch>",
                "\"owner\" must be a whole number"},
        BadFile{"<Batch modified=\"maybe\"><Input provider=\"File\"/></Batch>", "must be yes, no or auto"},
        BadFile{"<Batch durable=\"maybe\"><Input provider=\"File\"/></Batch>", "must be yes or no"},
        BadFile{"<Batch><Input/></Batch>", "<Input> needs the attribute \"provider\""},
        BadFile{"<Batch><Input provider=\"File\"/><Input provider=\"File\"/></Batch>", "only one <Input>"},
        BadFile{"<Batch><Input provider=\"File\"/>\n<Output provider=\"File\" save=\"later\"/></Batch>",
                "b.xml:2: attribute \"save\" must be provider or host"},
        BadFile{"<Batch><Drive letter=\"CD\" root=\"x\"/><Input provider=\"File\"/></Batch>",
                "one letter A to Z"},
        BadFile{"<Batch><Input provider=\"File\"><Document/></Input></Batch>", "a <Document> needs a path"},
        BadFile{"<Batch><Input provider=\"File\"><Document>a<b/></Document></Input></Batch>",
                "<b> is not allowed in <Document>"},
        BadFile{"<Batch>stray<Input provider=\"File\"/></Batch>", "text is not allowed directly in <Batch>"},
        BadFile{"<Batch><Input provider=\"File\"><Folder>C:\\x</Folder></Input><Output provider=\"File\">"
                "<Document>C:\\y</Document></Output></Batch>",
                "<Document> is not allowed in <Output>"},
        BadFile{"", "the file holds no <Batch> element"},
        // What the parser would take as the end of the text, or pass through as it is.
        BadFile{"<Batch><Input provider=\"File\"/></Batch>\n\0<garbage"sv, "b.xml:2: a NUL byte"},
        BadFile{
            "<Batch><Input provider=\"File\"/>\n<Output provider=\"File\"><Tag name=\"Directory_mapping\">"
            "<Value>IN=C:\\in OUT=D:\\out RES=r\xFF</Value></Tag></Output></Batch>",
            "b.xml:2: the byte 0xff is not UTF-8"},
        BadFile{"<Batch><Input provider=\"File\"/>\n<!-- \xC0\xAF, an overlong slash --></Batch>",
                "b.xml:2: the byte 0xc0 is not UTF-8"}));

// The whole message is compared here, not a part. It carries the path but no line, as no text was
// read.
TEST(BatchFile, MissingFileIsAClearError) {
  BatchFile batch;
  std::string error;
  EXPECT_FALSE(ReadBatchFile("/nonexistent/folder/batch.xml", batch, error));
  EXPECT_EQ(error, "/nonexistent/folder/batch.xml: cannot read the batch file: no such file");
}

class BatchFileOnDisk : public VELTempDirTest {};

// The batch's relative paths resolve against its own folder whatever separators its path is written with.
TEST_F(BatchFileOnDisk, RelativePathsResolveAgainstTheBatchFolderFromAnyPathForm) {
  WriteFile("dir/batch.xml", "<Batch><Input provider=\"File\"><Document>a.model</Document></Input></Batch>");
  std::string expected;
  // The expected path is made from the native path of the document beside the batch file, so the
  // test holds wherever the temporary folder is.
  ASSERT_TRUE(velos::FromNative(Native("dir/a.model"), expected).ok());
  std::string native = Native("dir/batch.xml");
  std::vector<std::string> forms = {native};
#if defined(_WIN32)
  for (char& c : native)
    if (c == '/') c = '\\';
  forms.push_back(native);  // dir\batch.xml
  std::string mixed = native;
  // All slashes were turned into backslashes just before, so this finds the last separator, the
  // one between dir and batch.xml, and leaves a path with both kinds.
  mixed[mixed.rfind('\\')] = '/';
  forms.push_back(mixed);  // dir/batch.xml after backslashes
#endif
  for (const std::string& form : forms) {
    BatchFile batch;
    std::string error, resolved;
    ASSERT_TRUE(ReadBatchFile(form, batch, error)) << form << ": " << error;
    // The document path stays "a.model" in the batch. It becomes absolute only here, against the
    // folder that ReadBatchFile took from the path in this form.
    ASSERT_TRUE(ToProviderPath(batch.input.documents[0].path, batch.folder, resolved, error)) << error;
    EXPECT_EQ(resolved, expected) << form;
  }
}

// The folder is what stands before the last separator. A bare name gives ".", and a root keeps its
// separator: "/batch.xml" gives "/" and not an empty string. On Windows "C:batch.xml" gives "C:"
// without a backslash, because "C:\" would be another folder, the root of the drive.
TEST(BatchFile, FolderOfAPathKeepsARootAndFindsEitherSeparatorOnWindows) {
  const std::pair<const char*, const char*> cases[] = {
    {"batch.xml", "."},
    {"/batch.xml", "/"},
    {"/a/b/batch.xml", "/a/b"},
    {"a/batch.xml", "a"},
#if defined(_WIN32)
    {"a\\batch.xml", "a"},
    {"C:\\batch.xml", "C:\\"},
    {"C:\\a\\b/batch.xml", "C:\\a\\b"},
    {"C:batch.xml", "C:"},
    {"\\batch.xml", "\\"},
#else
    {"a\\batch.xml", "."},  // a backslash is part of a POSIX name
#endif
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfNative(path), folder) << path;
}

TEST(BatchFile, ReferencesOtherThanXmlsOwnAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"<Batch>\n<Input provider=\"File\"><Document>&xxe;</Document></Input></Batch>",
       "b.xml:2: the reference \"&xxe;\" is not allowed"},
      {"<!DOCTYPE b [<!ENTITY e \"x\">]>\n<Batch>\n\n<Input provider=\"a&e;\"/></Batch>",
       "b.xml:4: the reference \"&e;\" is not allowed"},
  };
  for (const auto& [text, said] : cases) {
    BatchFile batch;
    std::string error;
    EXPECT_FALSE(ParseBatchText(text, "b.xml", "/tmp", batch, error));
    EXPECT_NE(error.find(said), std::string::npos) << error;
  }
  // In a comment or a CDATA section "&c;" and "&d;" are plain text, not references, so they must
  // not be refused.
  BatchFile batch;
  std::string error;
  EXPECT_TRUE(
      ParseBatchText("<Batch><!-- &c; --><Input provider=\"A&amp;B&#65;&#x42;&lt;&gt;&quot;&apos;\">"
                     "<Document><![CDATA[&d;]]></Document></Input></Batch>",
                     "b.xml", "/tmp", batch, error))
      << error;
  // The five named entities of XML and character numbers are decoded: &#65; is A and &#x42; is B,
  // which gives the "AB" after "A&B".
  EXPECT_EQ(batch.input.provider, "A&BAB<>\"'");
  EXPECT_EQ(batch.input.documents[0].path, "&d;");
}

}  // namespace
}  // namespace plmbatch
