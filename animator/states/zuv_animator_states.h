/*
 * Declares the state classes that ZuvAnimator::Initialize creates and registers in m_fsm under
 * their EZuvStates ids, with matching as the current one. They are nested in ZuvAnimator and keep
 * no data beyond a reference to it, so everything that must survive a state change lives in the
 * animator.
 */
#pragma once
// The animator's four states (private to the animator's implementation files).

#include "animator/states/fsm.h"
#include "animator/zuv_animator.h"

namespace Zuv {

class ZuvAnimator::StateMatching final : public FsmState {
 public:
  explicit StateMatching(ZuvAnimator& animator) : m_animator(animator) {}
  void DoEnter() override;
  void Update_Phase1() override;
  void Update_Phase2() override;

 private:
  // Not owned: Initialize passes *this, so the animator must outlive the state.
  ZuvAnimator& m_animator;
};

class ZuvAnimator::StateEvent final : public FsmState {
 public:
  explicit StateEvent(ZuvAnimator& animator) : m_animator(animator) {}
  void DoEnter() override;
  // Needed because warp types, event type and a queued data swap are settled on leaving.
  void DoExit() override;
  void Update_Phase2() override;

 private:
  ZuvAnimator& m_animator;
};

class ZuvAnimator::StateIdle final : public FsmState {
 public:
  explicit StateIdle(ZuvAnimator& animator) : m_animator(animator) {}
  void DoEnter() override;
  void DoExit() override;
  void Update_Phase2() override;

 private:
  ZuvAnimator& m_animator;
};

class ZuvAnimator::StateLoopBlend final : public FsmState {
 public:
  explicit StateLoopBlend(ZuvAnimator& animator) : m_animator(animator) {}
  void DoEnter() override;
  void Update_Phase2() override;

 private:
  ZuvAnimator& m_animator;
};

}  // namespace Zuv
