// A report read a member and an element at a time: each value's text whole (strings holding brackets and
// quotes too), and a text that is no object of members, or nests too deep, refused.
#include <gtest/gtest.h>

#include "JsonCursor.h"

namespace {

// Every member as "key=value" or "key=[element|element]", or "refused: why".
std::string Walk(const std::string& iText, int iDeepest = 4) {
  auto source = plmbatch::TextSource(iText);
  plmbatch::JsonCursor cursor(*source, iDeepest);
  std::string walked, key, text;
  if (cursor.BeginObject()) {
    while (cursor.NextKey(key)) {
      walked += (walked.empty() ? "" : " ") + key + "=";
      if (cursor.BeginArray()) {
        std::string elements;
        while (cursor.NextElement(text)) elements += (elements.empty() ? "" : "|") + text;
        walked += "[" + elements + "]";
      } else if (cursor.Value(text)) {
        walked += text;
      }
      if (cursor.Failed()) break;
    }
  }
  return cursor.Failed() || !cursor.AtEnd() ? "refused: " + cursor.Error() : walked;
}

TEST(JsonCursor, GivesEachMemberAndElementAsItsText) {
  const struct {
    const char* text;
    const char* walked;
  } cases[] = {
      {R"({})", ""},
      {R"( { "a" : 1 , "b":true } )", "a=1 b=true"},
      {R"({"d": [ {"x": "]}"} , 2, "q\"]" ], "e": []})", R"(d=[{"x": "]}"}|2|"q\"]"] e=[])"},
      {R"({"s": "a\\", "o": {"c": [1, {"d": null}]}})", R"(s="a\\" o={"c": [1, {"d": null}]})"},
      {"{\"k\\u0041\": 1}", "kA=1"},
      // The limit of nesting: the object, the array, its element, the array in it.
      {R"({"d": [{"x": [1]}]})", R"(d=[{"x": [1]}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.text), c.walked) << c.text;
}

TEST(JsonCursor, RefusesWhatIsNoObjectOfMembers) {
  for (const char* text : {
           "", "[1]", R"({"a" 1})", R"({"a": 1 "b": 2})", R"({"a": 1,})", R"({, "a": 1})", R"({"a": [1 2]})",
           R"({"a": [1, 2})", R"({"a": [1,]})", R"({"a": "no end})", R"({"a": 1} and more)", R"({"a": 1}})",
           R"({7: 1})",
           R"({"d": [{"x": [[1]]}]})",  // one level too deep
       }) {
    const std::string walked = Walk(text);
    EXPECT_EQ(walked.rfind("refused: ", 0), 0u) << text << " gave " << walked;
  }
  // Nested 200,000 deep: refused at the limit, without going deeper.
  EXPECT_EQ(Walk("{\"a\": " + std::string(200000, '[') + std::string(200000, ']') + "}"),
            "refused: nests deeper than a report");
}

}  // namespace
