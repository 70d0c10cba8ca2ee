/*
 * Runs one current state at a time and applies requested changes either at once or at the next
 * phase 1. Both paths exit the old state, switch the pointer, enter the new state and only then
 * publish its id.
 */
#include "animator/states/fsm.h"

namespace Zuv {

bool FSM::AddState(std::unique_ptr<FsmState> state, unsigned id, bool makeCurrent) {
  if (!state || id == 0 || m_states.count(id) != 0) return false;
  state->SetParent(this);
  // Taken before the move below empties the unique_ptr.
  FsmState* raw = state.get();
  m_states.emplace(id, std::move(state));
  if (makeCurrent) {
    m_currentState = raw;
    m_curStateId = id;
  }
  return true;
}

bool FSM::GoToState(unsigned id, bool forceNow) {
  // Id 0 fails here too, since AddState never stores it, so a pending id always has a state.
  if (!StateExists(id)) return false;
  m_nextState = id;
  if (forceNow) ForceTransitionNow();
  return true;
}

void FSM::ForceTransitionNow() {
  if (m_nextState == 0) return;
  const unsigned pending = m_nextState;
  FsmState* next = GetState(pending);
  if (m_currentState) m_currentState->DoExit();
  m_currentState = next;
  // If this makes the serial 5 and DoEnter forces another change, it becomes 6 and the outer call
  // leaves the inner state's id alone.
  const unsigned long long serial = ++m_changeSerial;
  if (m_currentState) m_currentState->DoEnter();
  // A change forced from inside DoEnter has already named its own state; keep that.
  if (serial != m_changeSerial) return;
  m_curStateId = pending;
  if (m_nextState == pending) m_nextState = 0;
}

void FSM::Update_Phase1() {
  if (m_nextState == 0) {
    if (m_currentState) m_currentState->Update_Phase1();
    return;
  }
  const unsigned pending = m_nextState;
  if (m_currentState) m_currentState->DoExit();
  m_currentState = GetState(pending);
  const unsigned long long serial = ++m_changeSerial;
  if (m_currentState) m_currentState->DoEnter();
  // Update_Phase1 may force a change as well, hence the second serial test after it.
  if (serial == m_changeSerial && m_currentState) m_currentState->Update_Phase1();
  if (serial != m_changeSerial) return;  // a nested forced change set the id of its state
  m_curStateId = pending;
  // A deferred request made meanwhile for another state stays pending.
  if (m_nextState == pending) m_nextState = 0;
}

void FSM::Update_Phase2() {
  if (m_nextState == 0 && m_currentState) m_currentState->Update_Phase2();
}

void FSM::DoEnter() {
  // A state made current by AddState has not been entered; this call can do that.
  if (m_curStateId != 0 && m_currentState) m_currentState->DoEnter();
}

void FSM::DoExit() {
  if (m_curStateId != 0 && m_currentState) m_currentState->DoExit();
}

FsmState* FSM::GetState(unsigned id) const {
  auto it = m_states.find(id);
  return it == m_states.end() ? nullptr : it->second.get();
}

}  // namespace Zuv
