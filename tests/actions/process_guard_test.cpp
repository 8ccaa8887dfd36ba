/*
 * Tests FindProcessByName and HostProcessGuard against FakeProcesses and FakeInstallerView, then
 * against real copies started by HostProcess. FindProcessByName compares each snapshot entry with
 * the given name, as the whole field or as the part after the last separator. It folds only ASCII
 * letters and reports the id of the last match, or 0. The guard asks about a host found in this
 * session and ends it after OK. It then waits 1000 ms and looks again. Any other answer, or a host
 * it cannot open or end, abandons the run.
 */
#include "actions/process_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/actions/host_process.h"
#include "tests/support/machine.h"
#include "tests/fakes/fake_installer_view.h"
#include "tests/fakes/fake_processes.h"
#include "tests/support/temp_folder.h"

namespace {

// exeFile is the snapshot's name field for id 77, name is what is searched for, and found is the
// expected result.
struct NameCase {
  const char16_t* exeFile;
  const char16_t* name;
  bool found;
};

TEST(FindProcessByName, MatchesFileNameOrWholeTextFoldingOnlyAsciiLetters) {
  // A match is the whole field or the part after the last backslash or drive colon. Extra text
  // after the name, a missing extension, or the name used as a folder part do not match.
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
    // System at id 4 comes first so the search must skip a non-match.
    processes.running = {{4, u"System"}, {77, c.exeFile}};
    // Starts at 99 to show the id is reset to 0 on a miss and set to 77 on a hit.
    uint32_t id = 99;
    EXPECT_EQ(FindProcessByName(processes, c.name, &id), c.found) << ToUtf8(c.exeFile);
    EXPECT_EQ(id, c.found ? 77u : 0u) << ToUtf8(c.exeFile);
  }
}

TEST(FindProcessByName, ReportsTheLastMatchInListOrder) {
  FakeProcesses processes;
  // Ids 30 and 20 both match, 20 by file name in another case. The later entry wins, not the first
  // one and not the larger id.
  processes.running = {{30, u"CorelDRW.exe"}, {10, u"explorer.exe"}, {20, u"C:\\x\\CORELDRW.EXE"}, {5, u"a.exe"}};
  uint32_t id = 0;
  EXPECT_TRUE(FindProcessByName(processes, u"CorelDRW.exe", &id));
  EXPECT_EQ(id, 20u);
}

TEST(FindProcessByName, NoSnapshotFindsNothing) {
  FakeProcesses processes;
  processes.running = {{30, u"CorelDRW.exe"}};
  // A failed snapshot counts as no process, and the out id is still cleared from 7 to 0.
  processes.snapshotWorks = false;
  uint32_t id = 7;
  EXPECT_FALSE(FindProcessByName(processes, u"CorelDRW.exe", &id));
  EXPECT_EQ(id, 0u);
}

class GuardTest : public ::testing::Test {
 protected:
  FakeProcesses processes;
  FakeInstallerView view;
};

TEST_F(GuardTest, NoHostGoesOnWithoutAsking) {
  processes.running = {{1, u"explorer.exe"}};
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_TRUE(processes.sleeps.empty());

  processes.running = {{1, u"CorelDRW.exe"}};
  // A host the snapshot cannot list is never seen, so the guard goes on without a box.
  processes.snapshotWorks = false;
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(GuardTest, OkEndsTheHostWaitsASecondAndLooksAgain) {
  // After OK ends 42 and the 1000 ms sleep, the second look finds no host, so the guard goes on.
  // explorer at id 1 is left alone.
  processes.running = {{1, u"explorer.exe"}, {42, u"CorelDRW.exe"}};
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{HostQuestionBox()});
  EXPECT_EQ(processes.terminated, std::vector<uint32_t>{42});
  EXPECT_EQ(processes.sleeps, std::vector<uint32_t>{1000});
}

TEST_F(GuardTest, AnythingButOkAbandonsAndEndsNothing) {
  // Every answer other than kIdOk abandons before anything is ended or waited for. The local fakes
  // shadow the fixture's so each answer starts fresh.
  for (int answer : {int{kIdCancel}, 0, 7 /* IDNO */}) {
    FakeProcesses processes;
    FakeInstallerView view;
    processes.running = {{42, u"CorelDRW.exe"}};
    view.Answer({answer});
    EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kAbandoned) << answer;
    EXPECT_TRUE(processes.terminated.empty());
    EXPECT_TRUE(processes.sleeps.empty());
    EXPECT_EQ(processes.running.size(), 1u);
  }
}

TEST_F(GuardTest, TwoHostsAskTwiceAndCancelAtTheSecondKeepsTheFirstEnded) {
  // The last match is reported first, so 43 is asked about and ended after OK. The second look
  // finds 42, and Cancel abandons with 42 still running.
  processes.running = {{42, u"CorelDRW.exe"}, {43, u"CorelDRW.exe"}};
  view.Answer({kIdOk, kIdCancel});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kAbandoned);
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(processes.terminated, std::vector<uint32_t>{43});
  ASSERT_EQ(processes.running.size(), 1u);
  EXPECT_EQ(processes.running[0].id, 42u);
}

// The box shown when a host cannot be opened or ended: an OK button with an information icon.
const ShownBox kCannotCloseBox{u"CorelDraw运行中，安装程序无法关闭CDR进程，请先保存并关闭CorelDraw后重试！", u"提示",
                               kMbOk | kMbIconInformation};

// The guard's reach: hosts of other sessions, hosts it cannot open or end,
// identifiers that change hands. Each case once did harm: another user's
// host ended unasked, or a question asked forever.
TEST(GuardAttacks, TheGuardEndsOnlyTheHostItAskedAboutAndNeverAsksForever) {
  struct Case {
    const char* what;
    std::vector<ProcessEntry> running;
    // otherSession ids must be skipped without being opened, unopenable ids fail to open, and
    // unkillable ids open but refuse to end.
    std::set<uint32_t> otherSession;
    std::set<uint32_t> unopenable;
    std::set<uint32_t> unkillable;
    std::vector<int> answers;
    GuardResult result;
    std::vector<ShownBox> boxes;
    std::vector<uint32_t> terminated;
  };
  // An unopenable host gets the cannot-close box without a question first. An unkillable one is
  // asked about once, and after OK the cannot-close box ends the run instead of asking again,
  // which would repeat forever.
  const Case cases[] = {
      {"a host in another session only", {{42, u"CorelDRW.exe"}}, {42}, {}, {}, {}, GuardResult::kGoOn, {}, {}},
      {"hosts in this and another session: only this session's is asked about and ended",
       {{41, u"CorelDRW.exe"}, {42, u"CorelDRW.exe"}}, {42}, {}, {}, {kIdOk}, GuardResult::kGoOn,
       {HostQuestionBox()}, {41}},
      {"a host that cannot be opened is reported once", {{42, u"CorelDRW.exe"}}, {}, {42}, {}, {kIdOk},
       GuardResult::kAbandoned, {kCannotCloseBox}, {}},
      {"a host that cannot be ended is reported once", {{42, u"CorelDRW.exe"}}, {}, {}, {42}, {kIdOk, kIdOk},
       GuardResult::kAbandoned, {HostQuestionBox(), kCannotCloseBox}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcesses processes;
    FakeInstallerView view;
    processes.running = c.running;
    processes.otherSession = c.otherSession;
    processes.unopenable = c.unopenable;
    processes.unkillable = c.unkillable;
    for (int answer : c.answers) view.answers.push_back(answer);
    EXPECT_EQ(HostProcessGuard(processes, view), c.result);
    EXPECT_EQ(view.boxes, c.boxes);
    EXPECT_EQ(processes.terminated, c.terminated);
    // Checks the fake's open log, so another session's host must not even be opened, not merely
    // left running.
    for (uint32_t other : c.otherSession) {
      EXPECT_TRUE(std::find(processes.opened.begin(), processes.opened.end(), other) == processes.opened.end())
          << "another session's host was opened";
    }
  }
}

TEST_F(GuardTest, AHostClosedWhileAskingLeavesNothingToEnd) {
  processes.running = {{42, u"CorelDRW.exe"}};
  // The host disappears while the question is open, so the guard must look again before ending
  // anything. Finding nothing, it goes on.
  view.whileBoxOpen = [&] { processes.running.clear(); };
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(GuardTest, AnIdentifierTakenOverByAnotherProgramIsNotEnded) {
  processes.running = {{42, u"CorelDRW.exe"}};
  // While the box is open, id 42 comes to belong to another program. Checking the name again
  // before ending keeps that program running.
  view.whileBoxOpen = [&] { processes.running = {{42, u"notepad.exe"}}; };
  view.Answer({kIdOk});
  EXPECT_EQ(HostProcessGuard(processes, view), GuardResult::kGoOn);
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(processes.running.size(), 1u);
}

// The same questions against processes that really run under the host's name.
class RealHostTest : public ::testing::Test {
 protected:
  // Two folders let two copies with the same file name run at once.
  TempFolder first;
  TempFolder second;
  FakeInstallerView view;
};

TEST_F(RealHostTest, OkEndsTheRunningHost) {
  HostProcess host(first.path());
  ASSERT_TRUE(host.started());
  view.Answer({kIdOk});
  // Runs against the machine's real process list rather than a fake.
  EXPECT_EQ(HostProcessGuard(MachineProcesses(), view), GuardResult::kGoOn);
  EXPECT_TRUE(host.WaitForEnd());
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{HostQuestionBox()});
}

TEST_F(RealHostTest, CancelLeavesTheHostRunning) {
  HostProcess host(first.path());
  ASSERT_TRUE(host.started());
  view.Answer({kIdCancel});
  EXPECT_EQ(HostProcessGuard(MachineProcesses(), view), GuardResult::kAbandoned);
  // After Cancel the copy is still running. The HostProcess destructor ends it when the test
  // finishes.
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
