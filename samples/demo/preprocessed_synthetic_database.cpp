#include "samples/demo/preprocessed_synthetic_database.h"

#include <chrono>

#include "authoring/events/event_marker.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/pose.h"
#include "engine/math/quaternion.h"
#include "samples/synthetic/synthetic_humanoid.h"

namespace ZuvSamples {

namespace {

// The ground point under a bone at clip time t, in the clip's start frame (where the pre-processor's
// model stands at time 0), and the root's yaw then.
Zuv::EventContact GroundContact(const engine::AnimationClip& clip, const engine::Avatar& avatar,
                                engine::HumanBodyBones bone, float t) {
  engine::Pose pose;
  clip.SampleLocal(avatar.GetSkeleton(), clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(avatar.GetSkeleton(), pose, model);
  const int index = avatar.GetBoneIndex(bone);
  const glm::vec3 local = index >= 0 ? model[static_cast<size_t>(index)].position : glm::vec3(0.0f);
  const engine::RootSample root = clip.GetRootMotion(t);
  glm::vec3 point = root.position + root.rotation * local;
  point.y = 0.0f;
  return Zuv::EventContact(point, engine::math::Yaw(root.rotation));
}

ZuvEditor::EventMarker Marker(const std::string& name, float windup, float action, float followThrough, float recovery,
                              const Zuv::EventContact& contact) {
  ZuvEditor::EventMarker marker;
  marker.EventName = name;
  marker.EventTime = windup + action;
  marker.Windup = windup;
  marker.Actions = {action};
  marker.FollowThrough = followThrough;
  marker.Recovery = recovery;
  marker.Contacts = {contact};
  return marker;
}

}  // namespace

int PreprocessedSyntheticDatabase::ClipId(std::string_view name) const {
  if (!data) return -1;
  for (size_t c = 0; c < data->Clips.size(); ++c)
    if (const engine::AnimationClip* clip = data->Clips[c].Get(); clip && clip->GetName() == name)
      return static_cast<int>(c);
  return -1;
}

PreprocessedSyntheticDatabase AuthorSyntheticSetup(const PreprocessedSyntheticDatabaseDesc& desc) {
  PreprocessedSyntheticDatabase out;
  const engine::Avatar avatar = engine::CreateSyntheticHumanoid();
  out.model = std::make_unique<engine::AvatarAsset>("SyntheticHumanoid");
  out.model->SetAvatar(avatar);
  engine::SyntheticClipSet set = engine::CreateSyntheticClips();
  out.clips = std::move(set.clips);
  out.info = std::move(set.info);

  out.setup = std::make_unique<ZuvEditor::ZuvPreProcessData>("SyntheticPreProcess");
  ZuvEditor::ZuvPreProcessData& setup = *out.setup;
  setup.OnEnable();  // the default name tables
  setup.SetPrefab(out.model.get());
  setup.m_poseInterval = desc.poseInterval;
  setup.m_trajectoryTimes = desc.predictionTimes;
  for (engine::HumanBodyBones bone :
       {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot, engine::HumanBodyBones::Hips}) {
    ZuvEditor::PoseJoint joint;
    joint.BoneId = static_cast<int>(bone);
    joint.BoneName = avatar.GetSkeleton().GetPath(avatar.GetBoneIndex(bone));
    setup.m_poseJoints.push_back(joint);
  }
  if (desc.runFavourTag) {
    setup.m_favourTagNames[0] = "Run";
    setup.m_favourTagNames[1] = "Sprint";
  }
  if (desc.events) setup.m_eventNames = {"touch", "sway"};
  setup.m_compositeCategories.emplace_back("Composite Category");
  ZuvEditor::CompositeCategory& category = setup.m_compositeCategories.front();

  for (int copy = 0; copy < std::max(1, desc.copies); ++copy) {
    for (size_t c = 0; c < out.clips.size(); ++c) {
      engine::AnimationClip* clip = out.clips[c].get();
      const engine::SyntheticClipInfo& info = out.info[c];
      auto composite = std::make_unique<ZuvEditor::ZuvAnimationClipComposite>(info.name);
      composite->PrimaryClip = clip;
      composite->Looping = clip->IsLooping();
      composite->ExtrapolateTrajectory = false;  // beyond a clip's ends its root holds still
      composite->ValidateBaseData();
      // The poses of a clip that does not loop whose future runs past its end describe a standstill
      // the clip never shows: a "DoNotUse" require track over the last prediction horizon keeps them
      // out of the search (left searchable, a clip that ends mid-stride would hold its last frame).
      const float horizon = desc.predictionTimes.empty() ? 0.0f : desc.predictionTimes.back();
      if (!clip->IsLooping() && horizon > 0.0f) {
        composite->TagTracks.emplace_back(Zuv::ETags::DoNotUse, clip->GetLength());
        composite->TagTracks.back().AddTag(std::max(0.0f, clip->GetLength() - horizon) + 1e-4f, clip->GetLength());
      }
      composite->ValidateBaseData();
      // The feet's stance intervals are the foot-step ranges.
      for (const auto& [start, end] : info.leftStance) composite->GenericTrack(0)->AddTag(start, end);
      for (const auto& [start, end] : info.rightStance) composite->GenericTrack(1)->AddTag(start, end);
      if (desc.runFavourTag && info.name.rfind("run_", 0) == 0) composite->GlobalFavourTags = Zuv::ETags::Tag1;
      if (desc.events && copy == 0) {
        if (info.name == "walk_stop")
          composite->Events.push_back(Marker("touch", 0.5f, 0.5f, 0.3f, 0.5f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::LeftFoot, 1.0f)));
        if (info.name == "idle")
          composite->Events.push_back(Marker("sway", 0.3f, 0.4f, 0.3f, 0.5f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::RightFoot, 0.7f)));
      }
      category.Composites.emplace_back(composite.get());
      out.composites.push_back(std::move(composite));
    }
  }

  if (desc.idleSet) {
    engine::SyntheticClipInfo info;
    std::unique_ptr<engine::AnimationClip> breathe = engine::CreateSyntheticClip("idle_breathe", &info);
    engine::AnimationClip* idle = nullptr;
    for (size_t c = 0; c < out.clips.size(); ++c)
      if (out.info[c].name == "idle") idle = out.clips[c].get();
    if (breathe && idle) {
      out.idleSet = std::make_unique<ZuvEditor::ZuvAnimationIdleSet>("Idle");
      out.idleSet->PrimaryClip = idle;
      out.idleSet->SecondaryClips = {breathe.get()};
      out.idleSet->MinLoops = 0;
      out.idleSet->MaxLoops = 0;
      setup.m_animIdleSets = {out.idleSet.get()};
      out.clips.push_back(std::move(breathe));
      out.info.push_back(std::move(info));
    }
  }
  return out;
}

PreprocessedSyntheticDatabase MakePreprocessedSyntheticDatabase(const PreprocessedSyntheticDatabaseDesc& desc) {
  PreprocessedSyntheticDatabase out = AuthorSyntheticSetup(desc);
  const auto start = std::chrono::steady_clock::now();
  out.data = out.setup->PreProcessAnimationDataRuntime(&out.problems);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (out.data) out.data->SetName("SyntheticDatabase");
  return out;
}

}  // namespace ZuvSamples
