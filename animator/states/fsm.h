#pragma once
// A small state machine with deferred transitions, used by the animator for its Matching, Event,
// Idle and LoopBlend states.
//
// A change requested without forceNow takes effect at the next Update_Phase1: the old state's
// DoExit, the new state's DoEnter and its Update_Phase1 all run there, and Update_Phase2 is skipped
// while a change is pending. CurrentStateId() keeps reporting the old id until the new state's
// DoEnter (and, in phase 1, its Update_Phase1) has run.
//
// A forced change made from inside a freshly entered state's DoEnter or Update_Phase1 wins: the id
// always names the state that is actually current afterwards.

#include <map>
#include <memory>

namespace Zuv {

// The ids the animator gives its states.
enum class EZuvStates : unsigned { Invalid = 0, Matching = 1, Event = 2, Idle = 3, LoopBlend = 4 };

class FSM;

class FsmState {
 public:
  virtual ~FsmState() = default;
  void SetParent(FSM* parent) { p_parent = parent; }
  FSM* GetParent() const { return p_parent; }

  virtual void DoEnter() {}
  virtual void DoExit() {}
  virtual void Update_Phase1() {}
  virtual void Update_Phase2() {}

 protected:
  FSM* p_parent = nullptr;  // not owned; the machine owns its states
};

class FSM {
 public:
  FSM() = default;
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;

  // Adds (and takes) the state under `id`. Each id once: a second state for an id, a null state or
  // id 0 is refused (returns false). With makeCurrent the state becomes current without DoEnter.
  bool AddState(std::unique_ptr<FsmState> state, unsigned id, bool makeCurrent);
  bool AddState(std::unique_ptr<FsmState> state, EZuvStates id, bool makeCurrent) {
    return AddState(std::move(state), static_cast<unsigned>(id), makeCurrent);
  }

  // Requests a change to `id`; an id without a state is ignored (returns false).
  bool GoToState(unsigned id, bool forceNow);
  bool GoToState(EZuvStates id, bool forceNow) { return GoToState(static_cast<unsigned>(id), forceNow); }
  void ForceTransitionNow();

  void Update_Phase1();
  void Update_Phase2();
  // The current state's DoEnter / DoExit, only when a state is current (id not 0).
  void DoEnter();
  void DoExit();

  // Null when the id has no state.
  FsmState* GetState(unsigned id) const;
  bool StateExists(unsigned id) const { return m_states.count(id) != 0; }

  unsigned CurrentStateId() const { return m_curStateId; }
  unsigned NextStateId() const { return m_nextState; }
  FsmState* CurrentState() const { return m_currentState; }

 private:
  unsigned m_nextState = 0;   // state to enter at the next phase 1; 0 = none
  unsigned m_curStateId = 0;  // 0 before any state is current
  std::map<unsigned, std::unique_ptr<FsmState>> m_states;
  FsmState* m_currentState = nullptr;
  // Counts completed changes, so a phase 1 can tell whether a nested forced change happened.
  unsigned long long m_changeSerial = 0;
};

}  // namespace Zuv
