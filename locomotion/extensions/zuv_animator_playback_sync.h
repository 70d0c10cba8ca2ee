#pragma once
// ZuvAnimatorPlaybackSync: keeps the motion-matching animator's playback speed equal to the speed of
// the engine animator it drives, so that code changing the engine animator's speed changes
// motion-matching playback too. The speed is written only when the two differ.
// The engine animator does not scale the motion-matching graph's step itself (that graph keeps its
// own time), so with this extension the engine speed reaches the clips exactly once, as playback
// speed, and the animator's timers and its clips advance together; without it, motion-matching
// playback ignores the engine speed.

#include "animator/interfaces/i_zuv_extension.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
}
namespace Zuv {
class ZuvAnimator;
}

class ZuvAnimatorPlaybackSync : public engine::Component, public Zuv::IZuvExtension {
 public:
  bool IsEnabled() const override { return GetEnabled(); }
  bool DoUpdatePhase1() const override { return true; }
  bool DoUpdatePhase2() const override { return false; }
  bool DoUpdatePost() const override { return false; }
  // Finds the animator on this object and the engine animator it holds; without either, an error
  // line and the component disables itself.
  void Initialize() override;
  void UpdatePhase1() override;
  void UpdatePhase2() override {}
  void UpdatePost() override {}
  void Terminate() override {}

  Zuv::ZuvAnimator* ZuvAnimatorComponent() const { return m_zuvAnimator.Get(); }
  engine::Animator* EngineAnimator() const { return m_animator.Get(); }

 private:
  engine::Handle<Zuv::ZuvAnimator> m_zuvAnimator;
  engine::Handle<engine::Animator> m_animator;
};
