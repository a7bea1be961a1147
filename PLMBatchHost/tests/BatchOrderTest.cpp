// The outcomes of workers, told in batch order whatever order they arrive in: refusals before any document,
// each document after those before it, and at the end what no worker told, as the run says to tell it.
#include "BatchOrder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace plmbatch {
namespace {

// Candidate i: "c<i>", accepted unless its number is in iRefused.
CandidateResult CandidateOf(std::size_t iAt, bool iRefused) {
  CandidateResult candidate;
  candidate.path = "c" + std::to_string(iAt);
  candidate.converted = "C:\\c" + std::to_string(iAt);
  candidate.verdict = iRefused ? 71 : 0;
  return candidate;
}

DocumentResult DocumentOf(std::size_t iAt) {
  DocumentResult document;
  document.id = "C:\\c" + std::to_string(iAt);
  document.opened = true;
  return document;
}

// What was told, one word each: "c<i>" a candidate, "d<i>" a document, "lost<i>" a lost one.
struct Told {
  std::vector<std::string> words;
  BatchOrder::Calls Calls() {
    BatchOrder::Calls calls;
    calls.candidate = [this](const CandidateResult& iCandidate) { words.push_back(iCandidate.path); };
    calls.document = [this](DocumentResult iDocument) {
      words.push_back((iDocument.lost ? "lost" : "d") + iDocument.id.substr(4));
    };
    return calls;
  }
};

// Five candidates, the second refused; the rest arrive as the steps say (a negative number: a candidate, a
// positive one: a document), then the run ends, stopped or not.
struct Case {
  const char* name;
  std::vector<int> steps;  // -(i+1): candidate i; i+1: the document of candidate i
  bool stopped;
  std::vector<std::string> told;
};

void PrintTo(const Case& iCase, std::ostream* oOut) {
  *oOut << iCase.name;
}

class Order : public ::testing::TestWithParam<Case> {};

TEST_P(Order, IsBatchOrder) {
  Told told;
  BatchOrder order(5, told.Calls());
  for (const int step : GetParam().steps) {
    const std::size_t at = static_cast<std::size_t>(step < 0 ? -step - 1 : step - 1);
    EXPECT_TRUE(step < 0 ? order.Admitted(at, CandidateOf(at, at == 1)) : order.Arrived(at, DocumentOf(at)));
  }
  order.Finish(
      GetParam().stopped, [](std::size_t iAt) { return CandidateOf(iAt, false); },
      [](std::size_t iAt) {
        DocumentResult document = DocumentOf(iAt);
        document.lost = true;
        return document;
      });
  EXPECT_EQ(told.words, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Order,
    ::testing::Values(
        // Documents that come before every candidate is in wait for the candidates, then come in order.
        Case{"DocumentsBeforeTheLastCandidate",
             {-5, -4, 5, 4, -3, -2, 3, -1, 1},
             false,
             {"c0", "c1", "c2", "c3", "c4", "d0", "d2", "d3", "d4"}},
        // A worker's documents (3, 4) lost: told unknown in their place.
        Case{"DocumentsOfALostWorker",
             {-1, -2, -3, -4, -5, 1, 3},
             false,
             {"c0", "c1", "c2", "c3", "c4", "d0", "d2", "lost3", "lost4"}},
        // A worker lost before it told its candidates (3, 4): they count accepted, their documents unknown.
        Case{"CandidatesOfALostWorker",
             {-1, -2, -3, 1, 3},
             false,
             {"c0", "c1", "c2", "c3", "c4", "d0", "d2", "lost3", "lost4"}},
        // After a stop, what came is told, in batch order, and nothing else.
        Case{"Stopped", {-1, -2, -3, 3, 1}, true, {"c0", "c1", "c2", "d0", "d2"}},
        Case{
            "StoppedWithAGap", {-1, -2, -3, -4, -5, 5, 1}, true, {"c0", "c1", "c2", "c3", "c4", "d0", "d4"}}),
    [](const ::testing::TestParamInfo<Case>& iInfo) { return std::string(iInfo.param.name); });

// Bytes a worker could not have sent are refused: a candidate or document twice, or out of the batch.
TEST(BatchOrderTest, AnOutcomeTwiceOrOutOfTheBatchIsRefused) {
  Told told;
  BatchOrder order(2, told.Calls());
  EXPECT_TRUE(order.Admitted(0, CandidateOf(0, false)));
  EXPECT_FALSE(order.Admitted(0, CandidateOf(0, false)));
  EXPECT_FALSE(order.Admitted(2, CandidateOf(2, false)));
  EXPECT_TRUE(order.Arrived(0, DocumentOf(0)));
  EXPECT_FALSE(order.Arrived(0, DocumentOf(0)));
  EXPECT_FALSE(order.Arrived(7, DocumentOf(7)));
  EXPECT_TRUE(told.words.empty());  // candidate 1 is not in yet
}

}  // namespace
}  // namespace plmbatch
