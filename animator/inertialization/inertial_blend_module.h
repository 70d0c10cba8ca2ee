#pragma once
// InertialBlendModule: the inertialization stage of a ZuvAnimator whose transition method is
// Inertialization. Its animation-job node (InertializerJob) sits between the animator's layer
// mixer and its motion-matching script node; a pose change cuts the mixer to the new pose and
// starts a transition here, which the job turns into a smooth decay of the offset from the pose
// shown before.
//
// Bound bones: the humanoid bones (ids 0 to 54) the animator's avatar maps, then the transform
// paths of the mask that exist below the animator that are bones of its skeleton, each bone once.
//
// Main thread only; the arrays are allocated when the bones are bound and are what the job's spans
// point at (binding again points the job at the new ones); nothing is allocated per frame.

#include <vector>

#include "animator/inertialization/inertializer_job.h"
#include "database/records/transform_data.h"
#include "engine/animation/animation_stream.h"
#include "engine/animation/graph/playable_graph.h"

namespace engine {
class Animator;
class AvatarMask;
class Transform;
}  // namespace engine

namespace Zuv {

class InertialBlendModule {
 public:
  // Binds the bones and creates the job node in `graph` over `layerMixer` (connected to its input
  // 0); returns the node, which the caller connects where the layer mixer would have gone.
  engine::PlayableHandle Initialize(engine::Animator* animator, const engine::AvatarMask* mask,
                                    engine::PlayableGraph graph, engine::PlayableHandle layerMixer);
  void CollectAndBindAnimationTransforms();
  // Starts (or restarts) a transition of `blendDuration` seconds from the pose shown now.
  void BeginTransition(float blendDuration);
  // Once per frame, before the graph evaluates: counts the transition down by `frameTime` and hands
  // the job its state.
  void UpdateTransition(float frameTime);
  void DisposeNativeData();

  bool IsBlending() const { return m_blending; }
  float RemainingTime() const { return m_remainingTime; }
  int BoundTransformCount() const { return static_cast<int>(m_transforms.size()); }
  engine::PlayableHandle Node() const { return m_intertialPlayable; }

 private:
  void PointJobAtArrays(InertializerJob& job);

  engine::PlayableHandle m_intertialPlayable;
  bool m_blending = false;
  float m_remainingTime = 0.0f;
  engine::Animator* m_animator = nullptr;
  const engine::AvatarMask* m_mask = nullptr;
  std::vector<engine::Transform*> m_transforms;
  std::vector<engine::TransformStreamHandle> m_targetAnimationTransforms;
  std::vector<TransformData> m_currentAnimationTransforms;
  std::vector<TransformData> m_previousAnimationTransforms;
  std::vector<int> m_boundIndexOfBone;  // per skeleton bone
  std::vector<engine::BoneTransform> m_targetModel, m_outputModel;
};

}  // namespace Zuv
