#include "animator/inertialization/inertial_blend_module.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/avatar_mask.h"
#include "engine/animation/humanoid.h"
#include "engine/core/transform.h"

namespace Zuv {

engine::PlayableHandle InertialBlendModule::Initialize(engine::Animator* animator, const engine::AvatarMask* mask,
                                                       engine::PlayableGraph graph, engine::PlayableHandle layerMixer) {
  m_animator = animator;
  m_mask = mask;
  CollectAndBindAnimationTransforms();
  InertializerJob job;
  job.DeltaTime = 0.0f;
  PointJobAtArrays(job);
  m_intertialPlayable = graph.CreateAnimationJob(job, 1);
  m_intertialPlayable.SetTraversalMode(engine::EPlayableTraversalMode::Mix);
  if (layerMixer.IsValid()) m_intertialPlayable.ConnectInput(0, layerMixer, 1.0f);
  m_intertialPlayable.SetInputWeight(0, 1.0f);
  return m_intertialPlayable;
}

void InertialBlendModule::CollectAndBindAnimationTransforms() {
  std::vector<engine::Transform*> found;
  found.reserve(60);
  auto add = [&found](engine::Transform* t) {
    if (t && std::find(found.begin(), found.end(), t) == found.end()) found.push_back(t);
  };
  if (m_animator && m_animator->IsHuman())
    for (int id = 0; id < engine::kHumanBoneCount; ++id)
      add(m_animator->GetBoneTransform(static_cast<engine::HumanBodyBones>(id)));
  if (m_animator && m_mask)
    if (engine::Transform* root = m_animator->GetTransform())
      for (int i = 0; i < m_mask->TransformCount(); ++i) add(root->Find(m_mask->GetTransformPath(i)));

  // Only the skeleton's bones can be written in the stream; the job walks the skeleton and finds
  // each bone's entry through m_boundIndexOfBone.
  const engine::Avatar* avatar = m_animator ? m_animator->GetAvatar() : nullptr;
  const int boneCount = avatar ? avatar->GetSkeleton().BoneCount() : 0;
  m_boundIndexOfBone.assign(static_cast<size_t>(boneCount), -1);
  m_transforms.clear();
  m_targetAnimationTransforms.clear();
  for (engine::Transform* t : found) {
    const engine::TransformStreamHandle handle = m_animator->BindStreamTransform(*t);
    if (handle.bone < 0 || handle.bone >= boneCount) continue;
    m_boundIndexOfBone[static_cast<size_t>(handle.bone)] = static_cast<int>(m_transforms.size());
    m_transforms.push_back(t);
    m_targetAnimationTransforms.push_back(handle);
  }
  const size_t n = m_transforms.size();
  m_currentAnimationTransforms.assign(n, TransformData());
  m_previousAnimationTransforms.assign(n, TransformData());
  m_targetModel.assign(static_cast<size_t>(boneCount), engine::BoneTransform{});
  m_outputModel.assign(static_cast<size_t>(boneCount), engine::BoneTransform{});
  // The job works in character space (relative to the animator's transform); until it has output
  // anything, the current and previous poses are the present one, expressed there.
  const engine::Transform* character = m_animator ? m_animator->GetTransform() : nullptr;
  for (size_t i = 0; i < n; ++i) {
    engine::Transform& t = *m_transforms[i];
    m_previousAnimationTransforms[i] =
        character ? TransformData(character->InverseTransformPoint(t.GetPosition()),
                                  glm::normalize(glm::inverse(character->GetRotation()) * t.GetRotation()))
                  : TransformData(t.GetPosition(), t.GetRotation());
    m_currentAnimationTransforms[i] = m_previousAnimationTransforms[i];
  }

  // Bound again after the node was made: the job's spans follow the new arrays.
  if (InertializerJob* job = m_intertialPlayable.GetJobData<InertializerJob>()) PointJobAtArrays(*job);
}

void InertialBlendModule::PointJobAtArrays(InertializerJob& job) {
  job.TargetAnimationTransforms = m_targetAnimationTransforms;
  job.CurrentAnimationTransforms = m_currentAnimationTransforms;
  job.PreviousAnimationTransforms = m_previousAnimationTransforms;
  job.BoundIndexOfBone = m_boundIndexOfBone;
  job.TargetModel = m_targetModel;
  job.OutputModel = m_outputModel;
}

void InertialBlendModule::BeginTransition(float blendDuration) {
  m_blending = true;
  m_remainingTime = blendDuration;
}

void InertialBlendModule::UpdateTransition(float frameTime) {
  if (!m_blending) return;
  InertializerJob* job = m_intertialPlayable.GetJobData<InertializerJob>();
  m_remainingTime -= frameTime;
  if (m_remainingTime > 0.0f) {
    if (job) {
      job->BlendActive = true;
      job->DeltaTime = frameTime;
      job->RemainingTime = std::max(0.0001f, m_remainingTime);
    }
  } else {
    // The transition is over: the job plays the target from now on and the module stops writing.
    if (job) job->BlendActive = false;
    m_blending = false;
  }
}

void InertialBlendModule::DisposeNativeData() {
  m_targetAnimationTransforms.clear();
  m_currentAnimationTransforms.clear();
  m_previousAnimationTransforms.clear();
  m_boundIndexOfBone.clear();
  m_targetModel.clear();
  m_outputModel.clear();
  m_transforms.clear();
  // The job keeps running while its node exists: it must not point at the released arrays.
  if (InertializerJob* job = m_intertialPlayable.GetJobData<InertializerJob>()) *job = InertializerJob();
}

}  // namespace Zuv
