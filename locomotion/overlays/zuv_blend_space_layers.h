#pragma once
// ZuvBlendSpaceLayers: two-dimensional blend spaces (authored ZuvBlendSpace assets) played on one
// extra layer of the ZuvAnimator on the same object, apart from motion matching: an aim or a lean
// steered by a position that gameplay code sets.
//
// Each blend space it knows has a ZuvBlendSpaceState: the position in use and the desired one (in
// unit space, the blend-space value divided by the blend space's magnitude, axis by axis), one
// gradient-band weight per clip, and the mixer node that plays the clips. Positions given to and
// returned by the component are in blend-space units.
//
// It is an animator extension run in phase 1: the animator calls Initialize at its own
// initialisation and UpdatePhase1 every frame, where the current blend space's position is smoothed
// toward its desired one. Everything runs on the main thread; the weighting job runs to completion
// on the calling thread. Steady-state frames allocate nothing: a state's native arrays are made
// once and reused.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "animator/interfaces/i_zuv_extension.h"
#include "animator/zuv_animator_enums.h"
#include "engine/animation/graph/playable_handle.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/jobs/native_array.h"

namespace engine {
class AvatarMask;
}

namespace Zuv {

class ZuvAnimator;
class ZuvBlendSpace;
class ZuvLayer;

// Gradient-band weights of Position over the clip positions (the routine the animator and the
// authored blend space share), normalised to sum 1; run synchronously by Execute. ClipWeights has
// one entry per clip: clips beyond the positions get 0.
struct CalculateBlendSpaceWeightingsJob {
  glm::vec2 Position{0.0f};
  const engine::NativeArray<glm::vec2>* ClipPositions = nullptr;
  engine::NativeArray<float>* ClipWeights = nullptr;

  void Execute() const;
};

class ZuvBlendSpaceState {
 public:
  // No blend space: four zero weights, no clip positions, smoothing None at rate (5, 5).
  ZuvBlendSpaceState();
  // Clip positions from the blend space's positions, one zero weight per clip, then the weights
  // of position (0, 0). A null blend space makes the empty state above.
  ZuvBlendSpaceState(ZuvBlendSpace* blendSpace, engine::PlayableHandle a_mixer);
  ~ZuvBlendSpaceState();
  ZuvBlendSpaceState(const ZuvBlendSpaceState&) = delete;
  ZuvBlendSpaceState& operator=(const ZuvBlendSpaceState&) = delete;

  // Unit-space position. The setters do nothing without a blend space or for a change of less than
  // 0.01 in length (SetPosition) or 0.0001 on the axis; otherwise the position and the desired
  // position both take the new value and the weights are recalculated and applied.
  glm::vec2 Position() const { return m_position; }
  void SetPosition(glm::vec2 a_position);
  void SetPositionX(float a_x);
  void SetPositionY(float a_y);

  // One smoothing step toward DesiredPosition with factor f = PlayRate * deltaTime * playbackSpeed *
  // 60 (rates are per 60 fps frame): Lerp moves by SmoothRate.x * f of the remaining offset, Lerp2D
  // each axis by its own rate, Unique and Unique2D likewise with the blend space's own smoothing
  // rates; factors are clamped to [0, 1]. Nothing without a blend space, with smoothing None, or
  // within 0.01 of the desired position; the weights follow a move of more than about 0.003.
  void Update(float a_deltaTime, float a_playbackSpeed);

  // Runs the weighting job over the position; with time normalisation NormalizedLength becomes the
  // weighted sum of the clip lengths (seconds).
  void CalculateWeightings();
  // Input i of Mixer gets weight i; with time normalisation each clip node's speed becomes PlayRate
  // x its length / NormalizedLength, so that every clip covers its cycle in the same time.
  void ApplyWeightings();
  // Every clip node at PlayRate x a_time seconds (scaled to its share of NormalizedLength with time
  // normalisation). Nothing without a valid mixer.
  void SetTime(float a_time);
  // Releases both native arrays (each only when allocated).
  void DisposeNativeData();

  const engine::NativeArray<float>& Weightings() const { return m_weightings; }
  const engine::NativeArray<glm::vec2>& ClipPositions() const { return m_clipPositions; }

  ZuvBlendSpace* BlendSpace = nullptr;
  EBlendSpaceSmoothing Smoothing = EBlendSpaceSmoothing::None;
  glm::vec2 SmoothRate{0.0f};
  glm::vec2 DesiredPosition{0.0f};
  float Time = 0.0f;
  float PlayRate = 1.0f;
  float NormalizedLength = 0.0f;  // seconds
  engine::PlayableHandle Mixer;

 private:
  // The speed divisor of time normalisation: NormalizedLength, or 0 when it does not apply (off,
  // or no length to divide by).
  float NormalizingLength() const;

  engine::NativeArray<float> m_weightings;
  engine::NativeArray<glm::vec2> m_clipPositions;
  glm::vec2 m_position{0.0f};
};

class ZuvBlendSpaceLayers : public engine::Component, public IZuvExtension {
 public:
  // ---- Settings ---------------------------------------------------------------------------------
  engine::AssetRef<engine::AvatarMask> m_mask;                 // mask of the layer; none: the whole body
  int m_maxTransitionBlends = 2;                               // blend spaces the layer can cross-fade at once
  bool m_useLayerBelowController = false;                      // layer below the engine animator controller
  bool m_applyFootIk = false;                                  // foot IK switch of the layer
  bool m_additive = false;                                     // additive layer
  std::vector<engine::AssetRef<ZuvBlendSpace>> m_blendSpaces;  // added at initialisation, in order

  // ---- Extension --------------------------------------------------------------------------------
  bool IsEnabled() const override { return GetEnabled(); }
  bool DoUpdatePhase1() const override { return true; }
  bool DoUpdatePhase2() const override { return false; }
  bool DoUpdatePost() const override { return false; }
  // Finds the animator on the same object (without one: an error and the component disables
  // itself) and adds every listed blend space.
  void Initialize() override;
  // Smooths the current blend space's position with the animator's frame time and playback speed.
  void UpdatePhase1() override;
  void UpdatePhase2() override {}
  void UpdatePost() override {}
  void Terminate() override {}
  void OnDestroy() override;

  // ---- Blend spaces -----------------------------------------------------------------------------
  // A state for the blend space with a mixer of its clips; the first blend space also makes the
  // layer (weight 0) and becomes current. A blend space that already has a state is refused with a
  // warning and nothing changes; one not in m_blendSpaces is appended there, so that the by-name
  // lookups find it. Null: ignored.
  void AddBlendSpace(ZuvBlendSpace* a_blendSpace);
  // Plays the blend space on the layer at once (weight 1), from a_time seconds, adding it first when
  // it has no state. A previous mixer of its state that plays nowhere is destroyed.
  void SetBlendSpace(ZuvBlendSpace* a_blendSpace, float a_time);
  void SetBlendSpace(const std::string& a_blendSpaceName, float a_time);
  // As SetBlendSpace, cross-faded on the layer at a_fadeRate (weight per second); the layer's own
  // weight is left as it is.
  void TransitionToBlendSpace(ZuvBlendSpace* a_blendSpace, float a_fadeRate, float a_time);
  void TransitionToBlendSpace(const std::string& a_blendSpaceName, float a_fadeRate, float a_time);

  // Positions in blend-space units, for the current blend space or the given one; nothing when it has
  // no state. An axis whose magnitude is 0 (or not a number) is taken as 1.
  void SetBlendSpacePosition(glm::vec2 a_position);
  void SetBlendSpacePosition(glm::vec2 a_position, ZuvBlendSpace* a_blendSpace);
  void SetBlendSpacePositionX(float a_positionX);
  void SetBlendSpacePositionX(float a_positionX, ZuvBlendSpace* a_blendSpace);
  void SetBlendSpacePositionY(float a_positionY);
  void SetBlendSpacePositionY(float a_positionY, ZuvBlendSpace* a_blendSpace);
  // (0, 0) without a current blend space or state.
  glm::vec2 GetPosition() const;
  glm::vec2 GetPosition(const ZuvBlendSpace* a_blendSpace) const;
  float GetPositionX() const { return GetPosition().x; }
  float GetPositionX(const ZuvBlendSpace* a_blendSpace) const { return GetPosition(a_blendSpace).x; }
  float GetPositionY() const { return GetPosition().y; }
  float GetPositionY(const ZuvBlendSpace* a_blendSpace) const { return GetPosition(a_blendSpace).y; }

  ZuvBlendSpaceState* GetBlendSpaceState(const ZuvBlendSpace* a_blendSpace) const;
  // The first of m_blendSpaces with that name; null with a warning when none has it.
  ZuvBlendSpace* GetBlendSpaceFromName(const std::string& a_blendSpaceName) const;
  // Null-name form of the lookup (a missing name warns differently).
  ZuvBlendSpace* GetBlendSpaceFromName(const char* a_blendSpaceName) const;

  ZuvBlendSpace* CurrentBlendSpace() const { return m_currentBlendSpace; }
  ZuvLayer* Layer() const;
  int LayerId() const { return m_layerId; }
  ZuvAnimator* Animator() const { return m_zuvAnimator.Get(); }

  // A normalising mixer of the blend space's clips in the animator's graph, every clip node at the
  // animator's playback speed (times its length over the first clip's with time normalisation),
  // input 0 at weight 1, the others 0. Null without an asset, clips or graph.
  static engine::PlayableHandle CreateBlendSpacePlayable(ZuvAnimator& a_animator, const ZuvBlendSpace* a_blendSpace);

 private:
  // Unit-space scale of each axis: the magnitude, with 0 or a non-number taken as 1.
  static glm::vec2 Magnitude(const ZuvBlendSpace& a_blendSpace);
  ZuvBlendSpaceState* CurrentState() const { return GetBlendSpaceState(m_currentBlendSpace); }
  // Fresh mixer for the state, weighted and timed; false when the blend space could not be added.
  ZuvBlendSpaceState* PrepareToPlay(ZuvBlendSpace* a_blendSpace, float a_time);

  engine::Handle<ZuvAnimator> m_zuvAnimator;
  std::unordered_map<const ZuvBlendSpace*, std::unique_ptr<ZuvBlendSpaceState>> m_blendSpaceStates;
  ZuvBlendSpace* m_currentBlendSpace = nullptr;
  int m_layerId = 0;
  bool m_hasLayer = false;
};

}  // namespace Zuv
