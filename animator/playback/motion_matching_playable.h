#pragma once
// The script node at the top of an animator's chain: when the graph prepares a frame it runs the
// animator's phase 2 (complete the search, transition, blend), unless the animator is paused.

#include "engine/animation/graph/playable_behaviour.h"
#include "engine/core/object.h"

namespace Zuv {

class ZuvAnimator;

class MotionMatchingPlayable final : public engine::PlayableBehaviour {
 public:
  void SetZuvAnimator(ZuvAnimator* animator) { m_zuvAnimator.Reset(animator); }
  ZuvAnimator* GetZuvAnimator() const { return m_zuvAnimator.Get(); }

  void PrepareFrame(engine::PlayableHandle playable, const engine::FrameData& info) override;

 private:
  // Weak: the node can outlive its animator (a caller's graph); a destroyed animator reads null.
  engine::Handle<ZuvAnimator> m_zuvAnimator;
};

}  // namespace Zuv
