/*
 * Builds a complete set of authoring assets in memory and, on request, runs the pre-processor over
 * them to get the pose database. Clips are gathered first, together with their parallel info
 * entries and the event names they need; then the composites are made from that list, with their
 * tags and markers, and the idle set and blend spaces come last. Clips appended after the
 * composite loop therefore get no composite of their own. The assets point at one another with raw
 * pointers while the returned struct holds them by unique_ptr, so the lists may grow and the
 * struct may be moved without breaking those links.
 */
#include "samples/demo/preprocessed_synthetic_database.h"

#include <chrono>
#include <utility>

#include "authoring/events/event_marker.h"
#include "authoring/preprocess/zuv_pre_processor.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/pose.h"
#include "engine/math/quaternion.h"
#include "samples/synthetic/synthetic_action_clips.h"
#include "samples/synthetic/synthetic_aim_clips.h"
#include "samples/synthetic/synthetic_humanoid.h"
#include "samples/synthetic/synthetic_turns.h"
#include "samples/synthetic/synthetic_vault_clips.h"

namespace ZuvSamples {

namespace {

// The ground point under a bone at clip time t, in the clip's start frame (where the pre-processor's
// model stands at time 0), and the root's yaw then.
Zuv::EventContact GroundContact(const engine::AnimationClip& clip, const engine::Avatar& avatar,
                                engine::HumanBodyBones bone, float t) {
  // The pose gives the bone relative to the model and the root track gives the model relative to
  // the clip's start; both are needed to place the point where the clip has travelled to by time
  // t.
  engine::Pose pose;
  clip.SampleLocal(avatar.GetSkeleton(), clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(avatar.GetSkeleton(), pose, model);
  const int index = avatar.GetBoneIndex(bone);
  // A bone the avatar lacks falls back to the model's origin, which makes the contact the root's
  // own position.
  const glm::vec3 local = index >= 0 ? model[static_cast<size_t>(index)].position : glm::vec3(0.0f);
  const engine::RootSample root = clip.GetRootMotion(t);
  glm::vec3 point = root.position + root.rotation * local;
  // Height is dropped, so a raised hand yields the floor point below it. This suits clips on level
  // ground; SoleContact keeps the height for the vaults.
  point.y = 0.0f;
  return Zuv::EventContact(point, engine::math::Yaw(root.rotation));
}

ZuvEditor::EventMarker Marker(const std::string& name, float windup, float action, float followThrough, float recovery,
                              const Zuv::EventContact& contact) {
  ZuvEditor::EventMarker marker;
  marker.EventName = name;
  // The event time is the end of the action, counted from the marker's start: the wave's 0.4 s and
  // 1.6 s give 2.0 s, the time at which its contact is sampled. Callers must sample the contact at
  // this same sum.
  marker.EventTime = windup + action;
  marker.Windup = windup;
  marker.Actions = {action};
  marker.FollowThrough = followThrough;
  marker.Recovery = recovery;
  marker.Contacts = {contact};
  return marker;
}

// The root itself at clip time t, in the clip's start frame, facing its yaw then.
Zuv::EventContact RootContact(const engine::AnimationClip& clip, float t) {
  // The root's height is kept here, unlike in GroundContact.
  const engine::RootSample root = clip.GetRootMotion(t);
  return Zuv::EventContact(root.position, engine::math::Yaw(root.rotation));
}

// The sole of `foot` at clip time t, in the clip's start frame, on whatever the foot stands on
// (the root track carries the clip's rises and drops), facing the root's yaw then.
Zuv::EventContact SoleContact(const engine::AnimationClip& clip, const engine::Avatar& avatar,
                              engine::HumanBodyBones foot, float t) {
  engine::Pose pose;
  clip.SampleLocal(avatar.GetSkeleton(), clip.WrapTime(t), pose);
  std::vector<engine::BoneTransform> model;
  engine::ComputeModelSpace(avatar.GetSkeleton(), pose, model);
  const int index = avatar.GetBoneIndex(foot);
  const glm::vec3 local = index >= 0 ? model[static_cast<size_t>(index)].position : glm::vec3(0.0f);
  const engine::RootSample root = clip.GetRootMotion(t);
  glm::vec3 point = root.position + root.rotation * local;
  // The bone sits at the ankle, so the ankle height is taken off to reach the sole. With the root
  // 0.4 m up and the foot flat, the result stays near 0.4 m instead of falling to the floor.
  point.y -= engine::GetSyntheticHumanoidDimensions().ankleHeight;
  return Zuv::EventContact(point, engine::math::Yaw(root.rotation));
}

// Index of a synthetic clip by name in the set made so far, -1 when absent.
int FindClip(const PreprocessedSyntheticDatabase& out, std::string_view name) {
  // The search runs over info, yet its result also indexes clips, so the two lists have to grow
  // together.
  for (size_t c = 0; c < out.info.size(); ++c)
    if (out.info[c].name == name) return static_cast<int>(c);
  return -1;
}

// Appends a clip of the synthetic generator unless the set has it; its index either way (-1 for a
// name the generator does not know).
int EnsureClip(PreprocessedSyntheticDatabase& out, const std::string& name) {
  // Looking first keeps a clip that several options ask for from entering the set twice.
  if (const int c = FindClip(out, name); c >= 0) return c;
  engine::SyntheticClipInfo info;
  std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticClip(name, &info);
  if (!clip) return -1;
  out.clips.push_back(std::move(clip));
  out.info.push_back(std::move(info));
  return static_cast<int>(out.clips.size()) - 1;
}

}  // namespace

int PreprocessedSyntheticDatabase::ClipId(std::string_view name) const {
  // Searches the database's own clip list, whose indices are the ids, and not the clips member,
  // whose order need not match it. Without data there are no ids, hence -1.
  if (!data) return -1;
  for (size_t c = 0; c < data->Clips.size(); ++c)
    if (const engine::AnimationClip* clip = data->Clips[c].Get(); clip && clip->GetName() == name)
      return static_cast<int>(c);
  return -1;
}

PreprocessedSyntheticDatabaseDesc StretchesDatabaseDesc() {
  // The defaults stay on, so the idle set, the run tags and the "touch" and "sway" events are part
  // of this set-up too.
  PreprocessedSyntheticDatabaseDesc desc;
  desc.turnEvents = true;
  desc.waveEvent = true;
  desc.aimBlendSpace = true;
  return desc;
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
  // The joints are matched in this order: left foot, right foot, hips.
  for (engine::HumanBodyBones bone :
       {engine::HumanBodyBones::LeftFoot, engine::HumanBodyBones::RightFoot, engine::HumanBodyBones::Hips}) {
    ZuvEditor::PoseJoint joint;
    joint.BoneId = static_cast<int>(bone);
    joint.BoneName = avatar.GetSkeleton().GetPath(avatar.GetBoneIndex(bone));
    setup.m_poseJoints.push_back(joint);
  }
  // Writes over the first two entries of the name table, so it has to come after OnEnable. Entry 0
  // is the name behind Tag1, which the run composites are given below.
  if (desc.runFavourTag) {
    setup.m_favourTagNames[0] = "Run";
    setup.m_favourTagNames[1] = "Sprint";
  }
  // Assigned rather than appended, which puts "touch" at 0 and "sway" at 1. The names pushed below
  // take the following places, so an event's id depends on which options are on; look it up by
  // name.
  if (desc.events) setup.m_eventNames = {"touch", "sway"};
  // The stretches' extra clips join the set before the composites are made, so that each gets its
  // composite like the others (turn_left_180 is not among the generator's default clips).
  const std::vector<engine::SyntheticTurnMarker> turnMarkers =
      desc.turnEvents ? engine::SyntheticTurnMarkers() : std::vector<engine::SyntheticTurnMarker>{};
  for (const engine::SyntheticTurnMarker& marker : turnMarkers) {
    // The event name is registered only when its clip exists, so no name is added for a turn that
    // cannot be authored.
    if (EnsureClip(out, marker.clipName) >= 0) setup.m_eventNames.push_back(marker.eventName);
  }
  // An index of -1 matches no clip in the composite loop, so a switched-off option needs no
  // further test there.
  const int waveClip = desc.waveEvent ? EnsureClip(out, "wave") : -1;
  if (waveClip >= 0) setup.m_eventNames.push_back("wave");
  const int danceClip = desc.danceEvent ? EnsureClip(out, "dance") : -1;
  if (danceClip >= 0) setup.m_eventNames.push_back("dance");
  // The vault clips, by index in the set.
  std::vector<std::pair<int, const engine::SyntheticVaultClip*>> vaults;
  if (desc.vaultEvents) {
    for (const engine::SyntheticVaultClip& vault : engine::SyntheticVaultClips()) {
      // A vault clip already in the set is reused; otherwise it is made by the vault generator,
      // since EnsureClip asks the locomotion one.
      int c = FindClip(out, vault.name);
      if (c < 0) {
        engine::SyntheticClipInfo info;
        std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticVaultClip(vault.name, &info);
        if (!clip) continue;
        out.clips.push_back(std::move(clip));
        out.info.push_back(std::move(info));
        c = static_cast<int>(out.clips.size()) - 1;
      }
      // Keeps the address of the description, so the generator's table has to outlive the
      // composite loop that reads it.
      vaults.emplace_back(c, &vault);
      setup.m_eventNames.push_back(vault.name);
    }
  }
  // The slide and the jump, by index in the set.
  std::vector<std::pair<int, const engine::SyntheticActionClip*>> actions;
  if (desc.actionEvents) {
    for (const engine::SyntheticActionClip& action : engine::SyntheticActionClips()) {
      // Same scheme as the vaults: reuse the clip or create it, then remember its index with its
      // description. A name that yields no clip is skipped before its event name is registered.
      int c = FindClip(out, action.name);
      if (c < 0) {
        engine::SyntheticClipInfo info;
        std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticActionClip(action.name, &info);
        if (!clip) continue;
        out.clips.push_back(std::move(clip));
        out.info.push_back(std::move(info));
        c = static_cast<int>(out.clips.size()) - 1;
      }
      actions.emplace_back(c, &action);
      setup.m_eventNames.push_back(action.name);
    }
  }
  // Maps a clip index back to its action description, null for the other clips; vaultOf does the
  // same for the vaults.
  const auto actionOf = [&actions](size_t c) -> const engine::SyntheticActionClip* {
    for (const auto& [index, action] : actions)
      if (index == static_cast<int>(c)) return action;
    return nullptr;
  };
  const auto vaultOf = [&vaults](size_t c) -> const engine::SyntheticVaultClip* {
    for (const auto& [index, vault] : vaults)
      if (index == static_cast<int>(c)) return vault;
    return nullptr;
  };
  setup.m_compositeCategories.emplace_back("Composite Category");
  ZuvEditor::CompositeCategory& category = setup.m_compositeCategories.front();

  // Zero or a negative number of copies still makes one pass. Further passes wrap the same clips
  // in new composites, so 3 copies of 10 clips give 30 composites over 10 clips.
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
      // The last prediction time is taken as the horizon, so the times must be in ascending order.
      // For a 2.0 s clip and a 0.6 s horizon the tag runs from 1.4001 to 2.0 s; the small offset
      // leaves the pose at 1.4 s searchable, because its future ends exactly at the clip's end.
      if (!clip->IsLooping() && horizon > 0.0f) {
        composite->TagTracks.emplace_back(Zuv::ETags::DoNotUse, clip->GetLength());
        composite->TagTracks.back().AddTag(std::max(0.0f, clip->GetLength() - horizon) + 1e-4f, clip->GetLength());
      }
      composite->ValidateBaseData();
      // The feet's stance intervals are the foot-step ranges.
      for (const auto& [start, end] : info.leftStance) composite->GenericTrack(0)->AddTag(start, end);
      for (const auto& [start, end] : info.rightStance) composite->GenericTrack(1)->AddTag(start, end);
      // A match at position 0 is a prefix test: a name with "run_" further in does not count.
      if (desc.runFavourTag && info.name.rfind("run_", 0) == 0) composite->GlobalFavourTags = Zuv::ETags::Tag1;
      const engine::SyntheticVaultClip* vault = vaultOf(c);
      const engine::SyntheticActionClip* action = actionOf(c);
      // These clips are meant to be reached through their events, so the whole composite leaves
      // the search. The turns are not in this test and stay searchable.
      if (static_cast<int>(c) == waveClip || static_cast<int>(c) == danceClip || vault || action)
        composite->GlobalTags = Zuv::ETags::DoNotUse;
      if (vault) {
        const std::vector<std::string>& userTags = setup.UserTagNames();
        // Indices 0 and 1 are user tags 1 and 2. The size test keeps the loop inside a shorter
        // name table.
        for (size_t tag = 0; tag < 2 && tag < userTags.size(); ++tag) {
          auto track =
              std::make_unique<ZuvEditor::TagTrackBase>(static_cast<int>(tag), userTags[tag], clip->GetLength());
          track->AddTag(vault->airborneStart, vault->airborneEnd);
          composite->UserBoolTracks.push_back(std::move(track));
        }
      }
      // Markers go on the first copy alone, so that extra copies do not author the same event
      // again.
      if (copy == 0) {
        for (const engine::SyntheticTurnMarker& marker : turnMarkers)
          if (marker.clipName == info.name)
            composite->Events.push_back(Marker(marker.eventName, marker.windup, marker.action, marker.followThrough,
                                               marker.recovery, RootContact(*clip, marker.windup + marker.action)));
        // The four phases add up to 2.4 s, the length of the clip, and the hand is sampled at 2.0
        // s, where the action ends.
        if (static_cast<int>(c) == waveClip)
          composite->Events.push_back(Marker("wave", 0.4f, 1.6f, 0.2f, 0.2f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::RightHand, 2.0f)));
        // The two lists are read in parallel below, one landing foot per action, so a clip without
        // actions or with lists of different lengths gets no marker.
        if (vault && !vault->actions.empty() && vault->contactFeet.size() == vault->actions.size()) {
          ZuvEditor::EventMarker marker;
          marker.EventName = vault->name;
          // With several actions the event time is that of the first contact, not of the last.
          marker.EventTime = vault->windup + vault->actions.front();
          marker.Windup = vault->windup;
          marker.Actions = vault->actions;
          marker.FollowThrough = vault->followThrough;
          marker.Recovery = vault->recovery;
          // Starts from an empty list so that the contacts pushed below line up one to one with
          // the actions.
          marker.Contacts.clear();
          float time = vault->windup;
          for (size_t a = 0; a < vault->actions.size(); ++a) {
            // Actions are durations, so contact times accumulate: a wind-up of 0.3 s with actions
            // of 0.4 and 0.5 s puts the contacts at 0.7 and 1.2 s.
            time += vault->actions[a];
            // Foot 0 is the left one; any other value selects the right.
            marker.Contacts.push_back(SoleContact(
                *clip, avatar,
                vault->contactFeet[a] == 0 ? engine::HumanBodyBones::LeftFoot : engine::HumanBodyBones::RightFoot,
                time));
          }
          composite->Events.push_back(std::move(marker));
        }
        if (action)
          composite->Events.push_back(Marker(action->name, action->windup, action->action, action->followThrough,
                                             action->recovery, RootContact(*clip, action->windup + action->action)));
        if (static_cast<int>(c) == danceClip)
          composite->Events.push_back(Marker("dance", 0.3f, 0.5f, 0.5f, 0.5f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::RightFoot, 0.8f)));
      }
      // Both markers keep the rule that the contact is sampled at wind-up plus action: 0.5 + 0.5 =
      // 1.0 s for "touch", 0.3 + 0.4 = 0.7 s for "sway".
      if (desc.events && copy == 0) {
        if (info.name == "walk_stop")
          composite->Events.push_back(Marker("touch", 0.5f, 0.5f, 0.3f, 0.5f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::LeftFoot, 1.0f)));
        if (info.name == "idle")
          composite->Events.push_back(Marker("sway", 0.3f, 0.4f, 0.3f, 0.5f,
                                             GroundContact(*clip, avatar, engine::HumanBodyBones::RightFoot, 0.7f)));
      }
      // The category gets a plain pointer and the struct the ownership. The pointer has to be
      // taken first, as the move below empties the local one.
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
    // Without either clip no idle set is made and the member stays null; the variation is then
    // dropped as well.
    if (breathe && idle) {
      out.idleSet = std::make_unique<ZuvEditor::ZuvAnimationIdleSet>("Idle");
      out.idleSet->PrimaryClip = idle;
      out.idleSet->SecondaryClips = {breathe.get()};
      out.idleSet->MinLoops = 0;
      out.idleSet->MaxLoops = 0;
      setup.m_animIdleSets = {out.idleSet.get()};
      // Stored after the set has taken its pointer. Joining the clips this late means
      // "idle_breathe" is reached through the idle set and has no composite.
      out.clips.push_back(std::move(breathe));
      out.info.push_back(std::move(info));
    }
  }

  if (desc.aimBlendSpace) {
    out.aimBlendSpace = std::make_unique<Zuv::ZuvBlendSpace>("Aim");
    Zuv::ZuvBlendSpace& aim = *out.aimBlendSpace;
    aim.SetBlendSpaceName(kSyntheticAimBlendSpaceName);
    aim.SetMagnitude(glm::vec2(engine::kSyntheticAimYaw, engine::kSyntheticAimPitch));
    aim.SetTargetModel(out.model.get());
    for (const engine::SyntheticAimClip& entry : engine::SyntheticAimClips()) {
      std::unique_ptr<engine::AnimationClip> clip = engine::CreateSyntheticAimClip(entry.name);
      // Skipping before either list is touched keeps Clips and Positions parallel, which the blend
      // space depends on to place its clips.
      if (!clip) continue;
      aim.Clips().emplace_back(clip.get());
      aim.Positions().push_back(entry.position);
      engine::SyntheticClipInfo info;
      info.name = entry.name;
      info.loop = clip->IsLooping();
      // The clip is handed to the struct that keeps it alive; its object does not move, so the
      // pointer given to the blend space above stays good.
      out.clips.push_back(std::move(clip));
      out.info.push_back(std::move(info));
    }
    aim.ValidateBaseData();
    // Played on a layer by position, never matched: its arms-out poses would otherwise compete
    // with the idle.
    aim.GlobalTags = Zuv::ETags::DoNotUse;
    // Assigned, which makes the aim space the first one; the strafe space below is appended behind
    // it.
    setup.m_blendSpaces = {out.aimBlendSpace.get()};
  }

  if (desc.strafeBlendSpace) {
    const int left = FindClip(out, "walk_left");
    const int forward = FindClip(out, "walk_forward");
    const int right = FindClip(out, "walk_right");
    // The space needs all three walks. With one absent it is left out and strafeBlendSpace stays
    // null, so callers have to test it.
    if (left >= 0 && forward >= 0 && right >= 0) {
      out.strafeBlendSpace = std::make_unique<Zuv::ZuvBlendSpace>("WalkStrafe");
      Zuv::ZuvBlendSpace& strafe = *out.strafeBlendSpace;
      strafe.SetBlendSpaceName(kSyntheticStrafeBlendSpaceName);
      strafe.SetMagnitude(glm::vec2(1.0f, 1.0f));
      strafe.SetTargetModel(out.model.get());
      strafe.SetNormalizeTime(true);  // the three walks' cycles kept in step whatever their lengths
      // Forward sits in the middle, so x = -0.5 lies halfway between walking left and walking
      // forward.
      const std::pair<int, glm::vec2> entries[] = {
          {left, {-1.0f, 0.0f}}, {forward, {0.0f, 0.0f}}, {right, {1.0f, 0.0f}}};
      for (const auto& [clip, position] : entries) {
        // Points at the walks already in the set, which therefore serve both their own composites
        // and this space.
        strafe.Clips().emplace_back(out.clips[static_cast<size_t>(clip)].get());
        strafe.Positions().push_back(position);
      }
      strafe.ValidateBaseData();
      // Steered by hand as a loop blend: matched, its poses would double the walks' own.
      strafe.GlobalTags = Zuv::ETags::DoNotUse;
      setup.m_blendSpaces.push_back(out.strafeBlendSpace.get());
    }
  }
  return out;
}

PreprocessedSyntheticDatabase MakePreprocessedSyntheticDatabase(const PreprocessedSyntheticDatabaseDesc& desc) {
  PreprocessedSyntheticDatabase out = AuthorSyntheticSetup(desc);
  // The clock starts after authoring, so the reported seconds cover the pre-processing alone. They
  // are set even when it returns no data.
  const auto start = std::chrono::steady_clock::now();
  out.data = out.setup->PreProcessAnimationDataRuntime(&out.problems);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (out.data) out.data->SetName("SyntheticDatabase");
  return out;
}

}  // namespace ZuvSamples
