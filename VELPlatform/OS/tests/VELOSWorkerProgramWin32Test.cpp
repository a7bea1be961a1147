// Workers on Windows: this test program started again by StartProgram, as a worker that runs the one test
// below named Child. The parent says what the child does in the child's input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "VELOSWin32TestSupport.h"

namespace {

constexpr const char* kChildFlag = "VELOS_TEST_WORKER_CHILD";

// The child's arguments as its C runtime split them, after the program's name and gtest's filter.
std::string ArgumentsSeen() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::string seen;
  for (int i = 2; i < count; ++i) {
    std::wstring wide = arguments[i];
    seen += (seen.empty() ? "" : "|") + std::string(wide.begin(), wide.end());
  }
  ::LocalFree(arguments);
  return seen;
}

// The worker's side: "echo N" sends N messages then its arguments; "wait" says so, then waits for a stop
// request and sends its number.
TEST(VELOSWorkerProgram, Child) {
  std::string flag;
  if (!velos::GetEnvironmentVariable(kChildFlag, flag)) GTEST_SKIP() << "run by the parent test below";
  velos::StopRequests stops;
  std::string input;
  velos::WorkerGroup::Send send;
  ASSERT_TRUE(velos::TakeWorkerChannel(input, send).ok());
  std::printf("printed to standard output, which is not the channel\n");
  std::fflush(stdout);
  if (input.rfind("echo ", 0) == 0) {
    const int count = std::atoi(input.c_str() + 5);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(send("message " + std::to_string(i)));
    ASSERT_TRUE(send(ArgumentsSeen()));
  } else if (input == "wait") {
    ASSERT_TRUE(send("waiting"));
    while (stops.Requested() == 0) ::Sleep(10);
    ASSERT_TRUE(send("stopped " + std::to_string(stops.Requested())));
  }
}

class VELOSWorkerPrograms : public ::testing::Test {
 protected:
  void SetUp() override { ::SetEnvironmentVariableW(L"VELOS_TEST_WORKER_CHILD", L"1"); }
  void TearDown() override { ::SetEnvironmentVariableW(L"VELOS_TEST_WORKER_CHILD", nullptr); }

  static std::vector<std::string> ChildArguments(std::vector<std::string> iMore = {}) {
    iMore.insert(iMore.begin(), "--gtest_filter=VELOSWorkerProgram.Child");
    return iMore;
  }

  // Every message until all workers ended, by worker.
  static std::map<int, std::vector<std::string>> Gather(velos::WorkerGroup& ioGroup) {
    std::map<int, std::vector<std::string>> messages;
    for (;;) {
      velos::WorkerGroup::Event event;
      EXPECT_TRUE(ioGroup.Next(event).ok());
      if (event.kind == velos::WorkerGroup::Event::Kind::AllEnded) return messages;
      if (event.kind == velos::WorkerGroup::Event::Kind::Message)
        messages[event.worker].push_back(event.message);
    }
  }
};

TEST_F(VELOSWorkerPrograms, EachWorkerSendsItsMessagesInOrderWithItsArgumentsWhole) {
  ASSERT_TRUE(velos::WorkerGroup::ProgramsAvailable());
  EXPECT_FALSE(velos::WorkerGroup::Available());
  const std::vector<std::string> awkward = {"a b", "", "quote\"d", "back\\slash\\", "tail\\\\\"x"};
  velos::WorkerGroup group;
  const int counts[] = {3, 0, 2000};
  for (const int count : counts)
    ASSERT_TRUE(group.StartProgram(ChildArguments(awkward), "echo " + std::to_string(count)).ok());
  const auto messages = Gather(group);
  std::vector<int> codes;
  ASSERT_TRUE(group.WaitAll(codes).ok());
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0}));
  for (int worker = 0; worker < 3; ++worker) {
    ASSERT_EQ(messages.count(worker), 1u) << worker;
    const std::vector<std::string>& got = messages.at(worker);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(counts[worker] + 1)) << worker;
    for (int i = 0; i < counts[worker]; ++i) EXPECT_EQ(got[i], "message " + std::to_string(i));
    // The C runtime gives the child its arguments as they were given.
    EXPECT_EQ(got.back(), "a b||quote\"d|back\\slash\\|tail\\\\\"x");
  }
}

TEST_F(VELOSWorkerPrograms, AStopRequestReachesTheWorkerAsItsOwn) {
  velos::WorkerGroup group;
  ASSERT_TRUE(group.StartProgram(ChildArguments(), "wait").ok());
  velos::WorkerGroup::Event event;
  do ASSERT_TRUE(group.Next(event).ok());
  while (event.kind == velos::WorkerGroup::Event::Kind::Interrupted);
  ASSERT_EQ(event.message, "waiting");
  group.Signal(velos::kTerminationRequest);
  const auto rest = Gather(group);
  EXPECT_EQ(rest.at(0), (std::vector<std::string>{"stopped 15"}));
  std::vector<int> codes;
  ASSERT_TRUE(group.WaitAll(codes).ok());
  EXPECT_EQ(codes, (std::vector<int>{0}));
}

}  // namespace
