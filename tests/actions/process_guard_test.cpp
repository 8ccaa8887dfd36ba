#include "actions/process_guard.h"

#include <gtest/gtest.h>

#include "tests/actions/host_process.h"
#include "tests/support/fake_form_view.h"
#include "tests/support/fake_processes.h"
#include "tests/support/temp_folder.h"

namespace {

struct NameCase {
  const char16_t* exeFile;
  const char16_t* name;
  bool found;
};

TEST(FindProcessByName, MatchesFileNameOrWholeTextFoldingOnlyAsciiLetters) {
  const NameCase cases[] = {
      {u"CorelDRW.exe", u"CorelDRW.exe", true},
      {u"coreldrw.EXE", u"CorelDRW.exe", true},
      {u"C:\\Program Files\\Corel\\Programs64\\CorelDRW.exe", u"CorelDRW.exe", true},
      {u"D:CorelDRW.exe", u"CorelDRW.exe", true},
      {u"CorelDRW.exe.bak", u"CorelDRW.exe", false},
      {u"CorelDRW.exe2", u"CorelDRW.exe", false},
      {u"CorelDRW", u"CorelDRW.exe", false},
      {u"C:\\CorelDRW.exe\\other.exe", u"CorelDRW.exe", false},
      // Only a to z fold: a fullwidth capital or a dotted capital I is another letter.
      {u"ＣorelDRW.exe", u"CorelDRW.exe", false},
      {u"TİTLE.exe", u"title.exe", false},
      {u"ÄRGER.exe", u"ärger.exe", false},
      // A name that holds a folder matches the whole field only.
      {u"tools\\Corel.exe", u"TOOLS\\corel.exe", true},
      {u"", u"CorelDRW.exe", false},
  };
  for (const NameCase& c : cases) {
    FakeProcesses processes;
    processes.running = {{4, u"System"}, {77, c.exeFile}};
    uint32_t id = 99;
    EXPECT_EQ(FindProcessByName(processes, c.name, &id), c.found) << ToUtf8(c.exeFile);
    EXPECT_EQ(id, c.found ? 77u : 0u) << ToUtf8(c.exeFile);
  }
}

TEST(FindProcessByName, ReportsTheLastMatchInListOrder) {
  FakeProcesses processes;
  processes.running = {{30, u"CorelDRW.exe"}, {10, u"explorer.exe"}, {20, u"C:\\x\\CORELDRW.EXE"}, {5, u"a.exe"}};
  uint32_t id = 0;
  EXPECT_TRUE(FindProcessByName(processes, u"CorelDRW.exe", &id));
  EXPECT_EQ(id, 20u);
}

TEST(FindProcessByName, NoSnapshotFindsNothing) {
  FakeProcesses processes;
  processes.running = {{30, u"CorelDRW.exe"}};
  processes.snapshotWorks = false;
  uint32_t id = 7;
  EXPECT_FALSE(FindProcessByName(processes, u"CorelDRW.exe", &id));
  EXPECT_EQ(id, 0u);
}

class GuardTest : public ::testing::Test {
 protected:
  FakeProcesses processes;
  FakeFormView view;
};

TEST_F(GuardTest, NoHostGoesOnWithoutAsking) {
  processes.running = {{1, u"explorer.exe"}};
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_TRUE(processes.sleeps.empty());

  processes.running = {{1, u"CorelDRW.exe"}};
  processes.snapshotWorks = false;
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(GuardTest, OkEndsTheHostWaitsASecondAndLooksAgain) {
  processes.running = {{1, u"explorer.exe"}, {42, u"CorelDRW.exe"}};
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{HostQuestionBox()});
  EXPECT_EQ(processes.terminated, std::vector<uint32_t>{42});
  EXPECT_EQ(processes.sleeps, std::vector<uint32_t>{1000});
}

TEST_F(GuardTest, AnythingButOkAbandonsAndEndsNothing) {
  for (int answer : {int{kIdCancel}, 0, 7 /* IDNO */}) {
    FakeProcesses processes;
    FakeFormView view;
    processes.running = {{42, u"CorelDRW.exe"}};
    view.Answer({answer});
    EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kAbandoned) << answer;
    EXPECT_TRUE(processes.terminated.empty());
    EXPECT_TRUE(processes.sleeps.empty());
    EXPECT_EQ(processes.running.size(), 1u);
  }
}

TEST_F(GuardTest, TwoHostsAskTwiceAndCancelAtTheSecondKeepsTheFirstEnded) {
  processes.running = {{42, u"CorelDRW.exe"}, {43, u"CorelDRW.exe"}};
  view.Answer({kIdOk, kIdCancel});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kAbandoned);
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(processes.terminated, std::vector<uint32_t>{43});
  ASSERT_EQ(processes.running.size(), 1u);
  EXPECT_EQ(processes.running[0].id, 42u);
}

TEST_F(GuardTest, AHostThatCannotBeEndedIsAskedAboutAgainUntilCancel) {
  processes.running = {{42, u"CorelDRW.exe"}};
  processes.unkillable = {42};
  view.Answer({kIdOk, kIdOk, kIdCancel});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kAbandoned);
  EXPECT_EQ(view.boxes.size(), 3u);
  EXPECT_EQ(processes.terminated, (std::vector<uint32_t>{42, 42}));
  EXPECT_EQ(processes.sleeps, (std::vector<uint32_t>{1000, 1000}));
}

TEST_F(GuardTest, AHostClosedWhileAskingLeavesNothingToEnd) {
  processes.running = {{42, u"CorelDRW.exe"}};
  view.whileBoxOpen = [&] { processes.running.clear(); };
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(GuardTest, AnIdentifierTakenOverByAnotherProgramIsNotEnded) {
  processes.running = {{42, u"CorelDRW.exe"}};
  view.whileBoxOpen = [&] { processes.running = {{42, u"notepad.exe"}}; };
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(processes.running.size(), 1u);
}

// The same questions against processes that really run under the host's name.
class RealHostTest : public ::testing::Test {
 protected:
  TempFolder first;
  TempFolder second;
  FakeFormView view;
};

TEST_F(RealHostTest, OkEndsTheRunningHost) {
  HostProcess host(first.path());
  ASSERT_TRUE(host.started());
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(MachineProcesses(), view), GuardResult::kGoOn);
  EXPECT_TRUE(host.WaitForEnd());
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{HostQuestionBox()});
}

TEST_F(RealHostTest, CancelLeavesTheHostRunning) {
  HostProcess host(first.path());
  ASSERT_TRUE(host.started());
  view.Answer({kIdCancel});
  EXPECT_EQ(HostProcessGuard(MachineProcesses(), view), GuardResult::kAbandoned);
  EXPECT_TRUE(host.Running());
}

TEST_F(RealHostTest, TwoHostsAreAskedAboutOneAfterTheOther) {
  HostProcess one(first.path());
  HostProcess two(second.path());
  ASSERT_TRUE(one.started() && two.started());
  view.Answer({kIdOk, kIdOk});
  EXPECT_EQ(HostProcessGuard(MachineProcesses(), view), GuardResult::kGoOn);
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_TRUE(one.WaitForEnd());
  EXPECT_TRUE(two.WaitForEnd());
}

}  // namespace
