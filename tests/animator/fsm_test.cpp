/*
 * Checks the state machine's transition rules by journalling each state callback together with the
 * id the machine reports at that moment. The fixture registers four recording states that share
 * one journal, then the tests drive the two update phases and compare the calls with the expected
 * order. A deferred change waits for the next phase 1, while a forced one runs inside the request
 * itself. Several tests make a request from within a callback, where the id and the pending id
 * must still describe the machine once the outermost call returns.
 */
#include "animator/states/fsm.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Zuv {
namespace {

// Records every call with the machine's reported id at that moment.
struct Journal {
  std::vector<std::string> calls;
};

// Each callback is noted before its hook runs, so whatever a hook triggers on the machine is
// journalled after the callback that caused it.
class RecordingState : public FsmState {
 public:
  RecordingState(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
  void DoEnter() override {
    Note("enter");
    if (onEnter) onEnter();
  }
  void DoExit() override { Note("exit"); }
  void Update_Phase1() override {
    Note("p1");
    if (onPhase1) onPhase1();
  }
  void Update_Phase2() override { Note("p2"); }
  std::function<void()> onEnter;
  std::function<void()> onPhase1;

 private:
  void Note(const char* what) {
    // Reads p_parent, so the state must belong to a machine before a callback runs. Leaving
    // Matching while the id is 1 gives "Matching.exit@1".
    m_journal.calls.push_back(m_name + "." + what + "@" + std::to_string(p_parent->CurrentStateId()));
  }
  std::string m_name;
  Journal& m_journal;
};

class FsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The animator's order: Idle, Matching (current), Event, LoopBlend.
    idle = Add("Idle", EZuvStates::Idle, false);
    matching = Add("Matching", EZuvStates::Matching, true);
    event = Add("Event", EZuvStates::Event, false);
    loop = Add("LoopBlend", EZuvStates::LoopBlend, false);
  }
  RecordingState* Add(const char* name, EZuvStates id, bool current) {
    auto state = std::make_unique<RecordingState>(name, journal);
    // Taken before the move, since the unique_ptr is empty afterwards and the machine owns the
    // state.
    RecordingState* raw = state.get();
    EXPECT_TRUE(fsm.AddState(std::move(state), id, current));
    return raw;
  }
  // Declared before fsm, so it is destroyed after the states that hold a reference to it.
  Journal journal;
  FSM fsm;
  RecordingState* idle = nullptr;
  RecordingState* matching = nullptr;
  RecordingState* event = nullptr;
  RecordingState* loop = nullptr;
};

TEST_F(FsmTest, InitialStateIsCurrentWithoutEnter) {
  EXPECT_EQ(fsm.CurrentStateId(), 1u);
  EXPECT_EQ(fsm.CurrentState(), matching);
  EXPECT_TRUE(journal.calls.empty());
  EXPECT_TRUE(fsm.StateExists(4));
  EXPECT_FALSE(fsm.StateExists(5));
  EXPECT_EQ(fsm.GetState(3), idle);
  EXPECT_EQ(fsm.GetState(9), nullptr);
}

TEST_F(FsmTest, AddStateRefusesDuplicatesNullAndIdZero) {
  EXPECT_FALSE(fsm.AddState(std::make_unique<RecordingState>("X", journal), 1u, false));
  EXPECT_FALSE(fsm.AddState(std::make_unique<RecordingState>("X", journal), 0u, false));
  EXPECT_FALSE(fsm.AddState(nullptr, 7u, false));
  EXPECT_EQ(fsm.GetState(1), matching);
}

TEST_F(FsmTest, DeferredChangeSkipsPhase2AndRunsExitEnterPhase1Next) {
  fsm.Update_Phase1();
  fsm.GoToState(EZuvStates::Idle, false);  // as if requested during phase 2
  fsm.Update_Phase2();                     // skipped: a change is pending
  EXPECT_EQ(fsm.CurrentStateId(), 1u);
  fsm.Update_Phase1();
  EXPECT_EQ(fsm.CurrentStateId(), 3u);
  fsm.Update_Phase2();
  // The id stays 1 through Idle's enter and its first phase 1 and becomes 3 after them, so Idle.p2
  // is the first Idle call noted with 3.
  const std::vector<std::string> expected = {"Matching.p1@1", "Matching.exit@1", "Idle.enter@1", "Idle.p1@1",
                                             "Idle.p2@3"};
  EXPECT_EQ(journal.calls, expected);
  EXPECT_EQ(fsm.NextStateId(), 0u);
}

TEST_F(FsmTest, ForcedChangeRunsAtOnce) {
  fsm.GoToState(EZuvStates::LoopBlend, true);
  EXPECT_EQ(fsm.CurrentStateId(), 4u);
  EXPECT_EQ(fsm.CurrentState(), loop);
  // Unlike the deferred change, a forced one does not run the new state's phase 1; the next update
  // carries on from there.
  const std::vector<std::string> expected = {"Matching.exit@1", "LoopBlend.enter@1"};
  EXPECT_EQ(journal.calls, expected);
  fsm.Update_Phase2();
  EXPECT_EQ(journal.calls.back(), "LoopBlend.p2@4");
}

TEST_F(FsmTest, UnknownStateIsIgnored) {
  EXPECT_FALSE(fsm.GoToState(9u, true));
  EXPECT_EQ(fsm.CurrentStateId(), 1u);
  EXPECT_EQ(fsm.NextStateId(), 0u);
  fsm.ForceTransitionNow();  // nothing pending
  EXPECT_TRUE(journal.calls.empty());
}

// A state entered by a deferred change that forces another change in its own phase 1 (Matching
// starting idle at once): the id must name the state that is really current.
TEST_F(FsmTest, ForcedChangeInsideFreshStatesPhase1KeepsIdTruthful) {
  fsm.GoToState(EZuvStates::Idle, true);
  fsm.GoToState(EZuvStates::Matching, false);
  // The hook runs while the change to Matching is still being carried out. If that outer change
  // then wrote its own target, the id would read 1 with Idle current.
  matching->onPhase1 = [this] { fsm.GoToState(EZuvStates::Idle, true); };
  fsm.Update_Phase1();
  EXPECT_EQ(fsm.CurrentState(), idle);
  EXPECT_EQ(fsm.CurrentStateId(), 3u);
  EXPECT_EQ(fsm.NextStateId(), 0u);
}

TEST_F(FsmTest, ForcedChangeInsideEnterKeepsIdTruthful) {
  // Here the nested change comes earlier, in enter, so the outer change must also notice that
  // Event has been replaced before it runs a phase 1.
  event->onEnter = [this] { fsm.GoToState(EZuvStates::LoopBlend, true); };
  fsm.GoToState(EZuvStates::Event, false);
  fsm.Update_Phase1();
  EXPECT_EQ(fsm.CurrentState(), loop);
  EXPECT_EQ(fsm.CurrentStateId(), 4u);
  // Event's phase 1 did not run: it was no longer current.
  for (const std::string& call : journal.calls) EXPECT_NE(call.rfind("Event.p1", 0), 0u) << call;
}

TEST_F(FsmTest, DeferredRequestMadeDuringAChangeStaysPending) {
  // The request arrives in the middle of the change to Idle. Clearing the pending id after this
  // phase 1 would lose it, so 3 is current with 1 pending until the next phase 1.
  idle->onPhase1 = [this] { fsm.GoToState(EZuvStates::Matching, false); };
  fsm.GoToState(EZuvStates::Idle, false);
  fsm.Update_Phase1();
  EXPECT_EQ(fsm.CurrentStateId(), 3u);
  EXPECT_EQ(fsm.NextStateId(), 1u);
  fsm.Update_Phase1();
  EXPECT_EQ(fsm.CurrentStateId(), 1u);
}

TEST_F(FsmTest, MachineEnterExitNeedACurrentState) {
  // With no states added, enter and exit do nothing and the id is 0, the value that also means
  // nothing is pending.
  FSM empty;
  empty.DoEnter();
  empty.DoExit();
  EXPECT_EQ(empty.CurrentStateId(), 0u);
  fsm.DoEnter();
  fsm.DoExit();
  const std::vector<std::string> expected = {"Matching.enter@1", "Matching.exit@1"};
  EXPECT_EQ(journal.calls, expected);
}

}  // namespace
}  // namespace Zuv
