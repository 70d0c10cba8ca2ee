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
  job.TargetAnimationTransforms = m_targetAnimationTransforms;
  job.CurrentAnimationTransforms = m_currentAnimationTransforms;
  job.PreviousAnimationTransforms = m_previousAnimationTransforms;
  job.TargetScratch = m_targetScratch;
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

  // Parents first: a transform's depth below the animator orders it after its ancestors.
  auto depth = [](const engine::Transform* t) {
    int d = 0;
    for (const engine::Transform* p = t->GetParent(); p; p = p->GetParent()) ++d;
    return d;
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const engine::Transform* a, const engine::Transform* b) { return depth(a) < depth(b); });

  m_transforms = std::move(found);
  const size_t n = m_transforms.size();
  m_targetAnimationTransforms.assign(n, engine::TransformStreamHandle{});
  m_currentAnimationTransforms.assign(n, TransformData());
  m_previousAnimationTransforms.assign(n, TransformData());
  m_targetScratch.assign(n, TransformData());
  // The job works in character space (relative to the animator's transform); until it has output
  // anything, the current and previous poses are the present one, expressed there.
  const engine::Transform* character = m_animator ? m_animator->GetTransform() : nullptr;
  for (size_t i = 0; i < n; ++i) {
    engine::Transform& t = *m_transforms[i];
    m_targetAnimationTransforms[i] = m_animator->BindStreamTransform(t);
    m_previousAnimationTransforms[i] =
        character ? TransformData(character->InverseTransformPoint(t.GetPosition()),
                                  glm::normalize(glm::inverse(character->GetRotation()) * t.GetRotation()))
                  : TransformData(t.GetPosition(), t.GetRotation());
    m_currentAnimationTransforms[i] = m_previousAnimationTransforms[i];
  }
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
  if (InertializerJob* job = m_intertialPlayable.GetJobData<InertializerJob>()) *job = InertializerJob();
  m_targetAnimationTransforms.clear();
  m_currentAnimationTransforms.clear();
  m_previousAnimationTransforms.clear();
  m_targetScratch.clear();
  m_transforms.clear();
}

}  // namespace Zuv
