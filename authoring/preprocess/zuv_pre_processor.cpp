// The pre-processor's set-up, source collection and simulation with the pose records. The records
// of animations, events, idle sets and foot-step tracks, the copy into the asset and the pose
// sequencing are in zuv_pre_processor_records.cpp.

#include "authoring/preprocess/zuv_pre_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "authoring/model/character_model_instance.h"
#include "authoring/tracks/float_tag_track.h"
#include "authoring/tracks/tag_track.h"
#include "authoring/tracks/tag_track_base.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace ZuvEditor {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
// A sample this close past the end of its clip still counts as at the end: sample times are k x
// step products, and 20 x 0.05f lands a hair beyond 1.0.
constexpr float kTimeTolerance = 1e-5f;

float LengthOf(const engine::AnimationClip* a_clip) { return a_clip ? a_clip->GetLength() : 0.0f; }

// Heading of a world rotation about up, degrees in [0, 360).
float HeadingOf(const glm::quat& a_rotation) {
  float yaw = std::fmod(engine::math::Yaw(a_rotation), 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  return yaw;
}

template <class T> void AddUnique(std::vector<T>& a_list, const T& a_value) {
  if (std::find(a_list.begin(), a_list.end(), a_value) == a_list.end()) a_list.push_back(a_value);
}

void AddCurveNames(IZuvAnim* a_source, std::vector<std::string>& a_bindings) {
  if (const CurveTrackList* curves = a_source->CurveTracks())
    for (const ZuvCurveTrack& track : *curves)
      if (!track.CurveName.empty()) AddUnique(a_bindings, track.CurveName);
}

}  // namespace

ZuvPreProcessor::ZuvPreProcessor() { m_clips.reserve(20); }

ZuvPreProcessor::~ZuvPreProcessor() {
  if (m_playableGraph.IsValid()) m_playableGraph.Destroy();
  if (m_target && m_helperObject) m_target->GetWorld().DestroyImmediate(m_helperObject);
}

// ---- Scene and graph ---------------------------------------------------------------------------

bool ZuvPreProcessor::SetupSceneForProcessing(ZuvPreProcessData* _data) {
  m_problems.clear();
  m_sceneReady = false;
  m_data = _data;
  if (!_data) {
    m_problems.push_back("no pre-process asset was given");
    return false;
  }
  // Nothing can be sampled without a model, a positive pose interval (a zero step never advances)
  // or the trajectory times and joints every pose is built from: refuse rather than hang or write
  // an asset whose poses the animator cannot read.
  m_problems = _data->FindPreProcessProblems();
  if (!m_problems.empty()) return false;

  std::string error;
  m_target = CharacterModelInstance::Create(*_data->Prefab(), "ZuvTargetPrefab", &error);
  if (!m_target) {
    m_problems.push_back("the character model cannot be instantiated (" + error + ")");
    return false;
  }
  m_animator = &m_target->GetAnimator();
  // The instance applies root motion and always animates (CharacterModelInstance sets both): the
  // sampled root must follow the clips' root motion.
  m_target->Root().GetTransform().SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
  m_helperObject = &m_target->GetWorld().CreateGameObject("ZuvPreProcessHelper");
  m_helperTransform = &m_helperObject->GetTransform();
  m_sceneReady = true;
  return true;
}

void ZuvPreProcessor::SetupPlayableGraph() {
  m_playableGraph = engine::PlayableGraph::Create("ZuvPreProcessGraph");
  m_playableGraph.SetTimeUpdateMode(engine::EGraphUpdateMode::Manual);
  engine::PlayableOutput output = m_playableGraph.CreateAnimationOutput("Animation", m_animator);
  m_animationMixer = m_playableGraph.CreateMixer(1, true);
  output.SetSourcePlayable(m_animationMixer);
  m_animationMixer.SetInputWeight(0, 1.0f);
}

void ZuvPreProcessor::DestroyMixerChildren() {
  for (int i = 0; i < m_animationMixer.GetInputCount(); ++i) {
    engine::PlayableHandle input = m_animationMixer.GetInput(i);
    if (input.IsValid()) input.DestroyRecursive();
  }
}

engine::PlayableHandle ZuvPreProcessor::PlayClip(engine::AnimationClip* a_clip, double a_time) {
  DestroyMixerChildren();
  // A blend clip may have widened the mixer; one input again, so that input 0 is free and alone.
  m_animationMixer.SetInputCount(1);
  engine::PlayableHandle node = m_playableGraph.CreateClip(a_clip);
  node.SetApplyFootIK(true);
  node.SetTime(std::clamp(a_time, 0.0, static_cast<double>(LengthOf(a_clip))));
  m_playableGraph.Connect(node, 0, m_animationMixer, 0);
  m_animationMixer.SetInputWeight(0, 1.0f);
  return node;
}

void ZuvPreProcessor::Evaluate(float a_step) {
  m_playableGraph.Evaluate(a_step);
  ++m_evaluations;
}

void ZuvPreProcessor::ResetInstance() {
  m_target->Root().GetTransform().SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
}

float ZuvPreProcessor::RootYaw() const { return HeadingOf(m_target->Root().GetTransform().GetRotation()); }

void ZuvPreProcessor::RecordSample(GlobalSpacePose& a_sample) const {
  const engine::Transform& root = m_target->Root().GetTransform();
  a_sample.Position = root.GetPosition();
  a_sample.Rotation = root.GetRotation();
  a_sample.Forward = root.Forward();
  a_sample.JointPositions.resize(m_matchPropertyBones.size());
  for (size_t j = 0; j < m_matchPropertyBones.size(); ++j)
    a_sample.JointPositions[j] = m_matchPropertyBones[j] ? m_matchPropertyBones[j]->GetPosition() : glm::vec3(0.0f);
}

// ---- Run ----------------------------------------------------------------------------------------

bool ZuvPreProcessor::PreProcessData(Zuv::ZuvAnimData* _animData) {
  if (!m_sceneReady || !_animData) {
    if (!_animData) m_problems.push_back("no animation data asset was given");
    return false;
  }
  Initialize(_animData);
  SetupPlayableGraph();
  PrepareDataContainers();
  RunSimulation();
  GeneratePoseSequencing();
  // The temporary objects go at once: a caller at start-up goes on building the real character in
  // the same call.
  m_playableGraph.Destroy();
  m_target->GetWorld().DestroyImmediate(m_helperObject);
  m_helperObject = nullptr;
  m_helperTransform = nullptr;
  m_target.reset();
  m_animator = nullptr;
  m_sceneReady = false;
  return true;
}

void ZuvPreProcessor::Initialize(Zuv::ZuvAnimData* a_animData) {
  CombineIdleSetTraits();
  m_processedData = a_animData;
  m_processedData->ResetAllData();
  m_processedData->PoseInterval = m_data->PoseInterval();
  m_processedData->PosePredictionTimes = m_data->TrajectoryPoints();
  m_processedData->GetBonesByName = m_data->GetBonesByName();
  const std::vector<PoseJoint>& joints = m_data->PoseJoints();
  m_processedData->MatchBones.assign(joints.size(), engine::HumanBodyBones::Hips);
  m_processedData->MatchBonesGeneric.assign(joints.size(), std::string());
  m_processedData->IdleTraits = m_combinedIdleTraits;
  for (size_t i = 0; i < joints.size(); ++i) {
    m_processedData->MatchBones[i] = static_cast<engine::HumanBodyBones>(joints[i].BoneId);
    const size_t slash = joints[i].BoneName.rfind('/');
    m_processedData->MatchBonesGeneric[i] =
        slash == std::string::npos ? joints[i].BoneName : joints[i].BoneName.substr(slash + 1);
  }
  // A joint the model lacks keeps its slot (null, zero data), so that joint j's data stays at slot j
  // in step with MatchBones; dropping it would move every later joint up one place.
  m_matchPropertyBones.clear();
  const engine::Transform& root = m_target->Root().GetTransform();
  for (const PoseJoint& joint : joints) {
    if (m_data->GetBonesByName())
      m_matchPropertyBones.push_back(root.Find(joint.BoneName));
    else
      m_matchPropertyBones.push_back(m_animator->GetBoneTransform(static_cast<engine::HumanBodyBones>(joint.BoneId)));
  }
}

void ZuvPreProcessor::CombineIdleSetTraits() {
  m_combinedIdleTraits.clear();
  for (const AnimationModuleRef& ref : m_data->AnimationModules()) {
    const AnimationModule* module = ref.Get();
    if (!module) continue;
    for (const IdleSetRef& setRef : module->AnimationIdleSets()) {
      const ZuvAnimationIdleSet* set = setRef.Get();
      if (!set) continue;
      for (const std::string& trait : set->Traits)
        if (!trait.empty()) AddUnique(m_combinedIdleTraits, trait);
    }
  }
  if (m_combinedIdleTraits.size() > 32)
    engine::Log::Warning(
        "Pre-Process: You have too many idle set traits. There is a limit of 32. Pleaserationalize your idle traits "
        "and "
        "ensure you don't have any duplicates with spelling mistakes.");
}

void ZuvPreProcessor::CombineEventNamingModules() {
  m_combinedEventNames = m_data->EventNames();
  for (const AnimationModuleRef& ref : m_data->AnimationModules()) {
    const AnimationModule* module = ref.Get();
    if (!module || !module->OverrideEventModule()) continue;
    for (const std::string& name : module->OverrideEventModule()->EventNames()) AddUnique(m_combinedEventNames, name);
  }
}

void ZuvPreProcessor::PrepareDataContainers() {
  CombineEventNamingModules();
  m_allCompositeCategories.clear();
  m_allBlendSpaces.clear();
  m_animIdleSetList.clear();
  auto gather = [&](const std::vector<CompositeCategory>& categories, const std::vector<IdleSetRef>& idleSets,
                    const std::vector<BlendSpaceRef>& blendSpaces) {
    for (const CompositeCategory& category : categories) m_allCompositeCategories.push_back(&category);
    for (const BlendSpaceRef& space : blendSpaces) m_allBlendSpaces.push_back(space.Get());
    for (const IdleSetRef& set : idleSets) m_animIdleSetList.push_back(set.Get());
  };
  gather(m_data->CompositeCategories(), m_data->AnimationIdleSets(), m_data->BlendSpaces());
  for (const AnimationModuleRef& ref : m_data->AnimationModules())
    if (const AnimationModule* module = ref.Get())
      gather(module->CompositeCategories(), module->AnimationIdleSets(), module->BlendSpaces());

  // Track ids: composites, then blend spaces, one counter. A missing composite gets none and takes
  // no id, and the foot-step pass skips it the same way, so ids and track arrays stay aligned.
  int trackId = 0;
  for (const CompositeCategory* category : m_allCompositeCategories) {
    for (const CompositeRef& ref : category->Composites) {
      ZuvAnimationClipComposite* composite = ref.Get();
      if (!composite) continue;
      const ClipList* after = composite->AnimAfterClips();
      if (after && !after->empty() && composite->UseRuntimeSplicing())
        m_animCompositeList.push_back(composite);
      else
        m_singleCompositeList.push_back(composite);
      AddCurveNames(composite, m_curveBindings);
      composite->SetTrackId(trackId++);
    }
  }
  for (Zuv::ZuvBlendSpace* space : m_allBlendSpaces) {
    if (!space) continue;
    switch (space->ScatterSpace()) {
      case EBlendSpaceType::Standard:
        m_animBlendSpaceList.push_back(space);
        break;
      case EBlendSpaceType::Scatter:
      case EBlendSpaceType::ScatterX:
      case EBlendSpaceType::ScatterY:
        for (const glm::vec2& position : space->CalculateScatterPositions())
          m_animBlendClipList.push_back(std::make_unique<ZuvBlendClip>(space, position));
        break;
    }
    AddCurveNames(space, m_curveBindings);
    space->SetTrackId(trackId++);
  }

  m_poseList.reserve(1000);
  m_animList.clear();
  for (ZuvAnimationClipComposite* composite : m_singleCompositeList) m_animList.push_back(composite);
  for (ZuvAnimationClipComposite* composite : m_animCompositeList) m_animList.push_back(composite);
  m_processedData->BlendSpaceNames.assign(m_animBlendSpaceList.size(), std::string());
  for (size_t i = 0; i < m_animBlendSpaceList.size(); ++i) {
    m_animList.push_back(m_animBlendSpaceList[i]);
    m_processedData->BlendSpaceNames[i] = m_animBlendSpaceList[i]->BlendSpaceName();
  }
  for (const std::unique_ptr<ZuvBlendClip>& clip : m_animBlendClipList) m_animList.push_back(clip.get());
  for (IZuvAnim* source : m_animList) source->VerifyData();
}

int ZuvPreProcessor::ClipIdOf(engine::AnimationClip* a_clip) {
  const auto found = std::find(m_clips.begin(), m_clips.end(), a_clip);
  if (found != m_clips.end()) return static_cast<int>(found - m_clips.begin());
  m_clips.push_back(a_clip);
  return static_cast<int>(m_clips.size()) - 1;
}

// ---- Playlist -----------------------------------------------------------------------------------

ZuvPreProcessor::ClipPlaylist ZuvPreProcessor::GenerateClipPlaylist(IZuvAnim* a_zuvAnim) const {
  ClipPlaylist list;
  engine::AnimationClip* final = a_zuvAnim ? a_zuvAnim->FinalClip() : nullptr;
  if (!final) return list;
  // A blend clip plays its clips over its normalised length, not the final clip's: its coverage
  // and time stamps are measured in that length.
  const ZuvBlendClip* blendClip =
      a_zuvAnim->AnimType() == Zuv::EZuvAnimtype::BlendClip ? dynamic_cast<const ZuvBlendClip*>(a_zuvAnim) : nullptr;
  auto length = [&](const engine::AnimationClip* clip) {
    return blendClip ? blendClip->NormalizedLength : LengthOf(clip);
  };
  const std::vector<float>& times = m_data->TrajectoryPoints();
  const bool loops = a_zuvAnim->IsLooping();
  const ClipList* before = a_zuvAnim->AnimBeforeClips();
  const ClipList* after = a_zuvAnim->AnimAfterClips();
  const size_t beforeCount = before ? before->size() : 0;
  const size_t afterCount = after ? after->size() : 0;

  list.clips.push_back(final);
  list.endTime = length(final);

  float remaining = std::fabs(times.front());
  for (size_t i = 0; loops || i < beforeCount; ++i) {
    engine::AnimationClip* clip = loops ? final : (*before)[i].Get();
    if (!clip) break;
    list.clips.insert(list.clips.begin(), clip);
    remaining -= std::max(SixtyHz, length(clip));
    ++list.finalIndex;
    if (remaining < 0.0f) {
      list.startTime = -remaining;
      list.pastCovered = true;
      break;
    }
  }

  float needed = std::fabs(times.back());
  if (a_zuvAnim->AnimType() == Zuv::EZuvAnimtype::Composite && afterCount > 0 && (*after)[0].Get())
    needed += LengthOf((*after)[0].Get());
  bool futureCovered = false;
  for (size_t i = 0; loops || i < afterCount; ++i) {
    engine::AnimationClip* clip = loops ? final : (*after)[i].Get();
    if (!clip) break;
    const float len = length(clip);
    if (clip->IsLooping()) {
      const int copies = std::max(1, static_cast<int>(std::ceil(needed / std::max(SixtyHz, len))));
      for (int c = 0; c < copies; ++c) {
        list.clips.push_back(clip);
        needed -= len;
      }
      list.endTime = needed + len;
      futureCovered = true;
      break;
    }
    list.clips.push_back(clip);
    needed -= std::max(SixtyHz, len);
    if (needed < 0.0f) {
      list.endTime = needed + len;
      futureCovered = true;
      break;
    }
  }
  // After clips too short for the future horizon are sampled to their own end: the final clip's
  // length would cut the last one short or run it frozen past its end.
  if (!futureCovered && static_cast<int>(list.clips.size()) > list.finalIndex + 1)
    list.endTime = length(list.clips.back());
  return list;
}

// ---- Simulation ---------------------------------------------------------------------------------

void ZuvPreProcessor::RunSimulation() {
  PreProcessProgress progress;
  progress.sourcesTotal = static_cast<int>(m_animList.size());
  for (IZuvAnim* source : m_animList) {
    ResetInstance();
    if (source && source->FinalClip()) SimulateSource(source);
    ++progress.sourcesDone;
    progress.poses = m_poseList.size();
    if (OnProgress) OnProgress(progress);
  }
  ProcessIdleSets();
  ProcessFootStepTracks();
  FinalizeAnimData();
}

void ZuvPreProcessor::SimulateSource(IZuvAnim* a_source) {
  engine::AnimationClip* final = a_source->FinalClip();
  const int clipId = ClipIdOf(final);
  const ClipPlaylist playlist = GenerateClipPlaylist(a_source);
  if (playlist.clips.empty()) return;
  a_source->InitPoseDataList();

  const float h = m_data->PoseInterval() * 0.5f;
  const float s = std::max(0.05f, a_source->PlaybackSpeed());
  const float d = h * s;
  const bool loops = a_source->IsLooping();
  const ClipList* before = a_source->AnimBeforeClips();
  const bool hasBefore = before && !before->empty();
  // Time stamps run on the final clip's time line. When the clips before it cover the past horizon
  // they start at the first prediction time; when they fall short, sampling starts at time 0 of the
  // earliest one, so the stamps start that many seconds before the final clip instead.
  float stamp0 = 0.0f;
  if (loops || hasBefore) {
    if (playlist.pastCovered) {
      stamp0 = m_data->TrajectoryPoints().front();
    } else {
      float covered = 0.0f;
      for (int q = 0; q < playlist.finalIndex; ++q) covered += LengthOf(playlist.clips[static_cast<size_t>(q)]);
      stamp0 = -covered;
    }
  }
  const ZuvBlendClip* blendClip =
      a_source->AnimType() == Zuv::EZuvAnimtype::BlendClip ? dynamic_cast<const ZuvBlendClip*>(a_source) : nullptr;
  const bool compositeAfterPoses = !loops && a_source->AnimType() == Zuv::EZuvAnimtype::Composite;

  std::vector<GlobalSpacePose> samples;
  samples.reserve(static_cast<size_t>(std::max(1.0f, (LengthOf(final) + std::fabs(m_data->TrajectoryPoints().front()) +
                                                      std::fabs(m_data->TrajectoryPoints().back())) /
                                                         d) +
                                      4.0f));
  long long k = 0;  // global sample index
  float r = 0.0f;   // time left in the previous clip after its last sample
  const int entries = static_cast<int>(playlist.clips.size());
  for (int q = 0; q < entries; ++q) {
    engine::AnimationClip* clip = playlist.clips[static_cast<size_t>(q)];
    // The first sample of a clip lies d after the previous clip's last one; a start within the
    // tolerance of 0 is 0 (the end of one copy is the start of the next).
    float localStart = q == 0 ? playlist.startTime : d - r;
    if (std::fabs(localStart) < kTimeTolerance) localStart = 0.0f;
    float localEnd = (q > 0 && q == entries - 1) ? playlist.endTime : LengthOf(clip);
    if (blendClip) {
      DestroyMixerChildren();
      blendClip->SetupPlayables(m_playableGraph, m_animationMixer, localStart);
      localEnd = blendClip->NormalizedLength;
    } else {
      PlayClip(clip, localStart);
    }
    Evaluate(0.0f);
    // A sample at the very end of a clip that another one follows is that clip's time 0: it is
    // taken there, in the next clip, where the source's poses are.
    const bool lastEntry = q == entries - 1;
    auto inClip = [&](float time) {
      return lastEntry ? time <= localEnd + kTimeTolerance : time < localEnd - kTimeTolerance;
    };
    if (!inClip(localStart)) {
      // No sample falls in this clip: the next one lies that much further into the next clip.
      r = localEnd - localStart + d;
      continue;
    }
    const bool poseEntry = q == playlist.finalIndex || (compositeAfterPoses && q == playlist.finalIndex + 1);
    long long j = 0;
    float localTime = localStart;
    while (inClip(localTime)) {
      GlobalSpacePose& sample = samples.emplace_back();
      RecordSample(sample);
      sample.ClipId = clipId;
      sample.Time = stamp0 + static_cast<float>(k) * d;
      sample.TrajectoryOnly = !poseEntry;
      Evaluate(d);
      ++k;
      ++j;
      localTime = localStart + static_cast<float>(j) * d;
    }
    r = localEnd - (localStart + static_cast<float>(j - 1) * d);
  }

  for (size_t c = 0; c < samples.size(); c += 2) {
    if (samples[c].TrajectoryOnly) continue;
    BuildPose(a_source, samples, c, std::min(c + 1, samples.size() - 1), stamp0, d);
  }
  if (a_source->AnimPoseList().empty()) {
    // Nothing to point a record at: the source is left out (and its kind's later records keep
    // their indices, which the poses' AnimId are taken from).
    engine::Log::Warning("Zuv Pre Processing - The animation '" + final->GetName() +
                         "' produced no poses and is left out of the database.");
    return;
  }
  switch (a_source->AnimType()) {
    case Zuv::EZuvAnimtype::Composite:
      ProcessCompositeData(a_source);
      break;
    case Zuv::EZuvAnimtype::BlendSpace:
      ProcessBlendSpaceData(a_source);
      break;
    case Zuv::EZuvAnimtype::Clip:
      ProcessClipData(a_source);
      break;
    case Zuv::EZuvAnimtype::BlendClip:
      ProcessBlendClipData(a_source);
      break;
    default:
      break;
  }
  ProcessEventData(a_source, final, clipId);
}

void ZuvPreProcessor::BuildPose(IZuvAnim* a_source, const std::vector<GlobalSpacePose>& a_samples, size_t a_cur,
                                size_t a_next, float a_stamp0, float a_step) {
  const GlobalSpacePose& cur = a_samples[a_cur];
  const GlobalSpacePose& next = a_samples[a_next];
  const float t = cur.Time;
  engine::AnimationClip* final = a_source->FinalClip();
  const ZuvBlendClip* blendClip =
      a_source->AnimType() == Zuv::EZuvAnimtype::BlendClip ? dynamic_cast<const ZuvBlendClip*>(a_source) : nullptr;
  const float L = blendClip ? blendClip->NormalizedLength : LengthOf(final);
  const float p = m_data->PoseInterval();
  const std::vector<float>& times = m_data->TrajectoryPoints();
  const float t0 = times.front();
  const float tN = times.back();
  const float s = std::max(0.05f, a_source->PlaybackSpeed());
  const bool loops = a_source->IsLooping();
  const ClipList* before = a_source->AnimBeforeClips();
  const ClipList* after = a_source->AnimAfterClips();
  const bool hasBefore = before && !before->empty();
  const bool hasAfter = after && !after->empty();
  const bool composite = a_source->AnimType() == Zuv::EZuvAnimtype::Composite;

  // Edge and end-of-clip exclusion.
  Zuv::ETags edge = Zuv::ETags::None;
  if (a_source->UseIgnoreEdges() && !loops) {
    if (!hasBefore && t < std::fabs(t0)) edge = Zuv::ETags::DoNotUse;
    if (!hasAfter && t > L - tN) edge = Zuv::ETags::DoNotUse;
  }
  if (!loops) {
    float window = 3.0f * p;
    if (composite && hasAfter) window -= LengthOf((*after)[0].Get());
    if (t > L - window) edge = Zuv::ETags::DoNotUse;
  }

  m_helperTransform->SetPositionAndRotation(cur.Position, cur.Rotation);

  const float dt = (next.Time - t) / s;
  glm::vec3 velocity(0.0f);
  if (dt > kEpsilon) velocity = m_helperTransform->InverseTransformVector(next.Position - cur.Position) / dt;
  // A standing pose keeps a tiny velocity along its own forward (character space +z).
  if (glm::length(velocity) < 0.0001f) velocity = glm::vec3(0.0f, 0.0f, 0.0001f);

  Zuv::ETags tags = Zuv::ETags::None;
  Zuv::ETags favourTags = Zuv::ETags::None;
  if ((edge & Zuv::ETags::DoNotUse) != Zuv::ETags::None) {
    tags = Zuv::ETags::DoNotUse;
  } else {
    tags = edge | a_source->AnimGlobalTags();
    if (const TagTrackList* tracks = a_source->FinalTagTracks())
      for (const TagTrack& track : *tracks)
        if (track.IsTimeTagged(t)) tags |= track.TagId();
    favourTags = a_source->AnimGlobalFavourTags();
    if (const TagTrackList* tracks = a_source->FinalFavourTagTracks())
      for (const TagTrack& track : *tracks)
        if (track.IsTimeTagged(t)) favourTags |= track.TagId();
  }

  Zuv::EGenericTags generic = Zuv::EGenericTags::None;
  float favour = 1.0f;
  const std::vector<TagTrackBase*> genericTracks = a_source->FinalGenericTagTracks();
  auto genericTrack = [&](size_t n) -> TagTrackBase* { return n < genericTracks.size() ? genericTracks[n] : nullptr; };
  if (TagTrackBase* track = genericTrack(4); track && track->IsTimeTagged(t))
    generic |= Zuv::EGenericTags::DisableMatching;
  if (TagTrackBase* track = genericTrack(6); track && track->IsTimeTagged(t))
    generic |= Zuv::EGenericTags::DisableWarp_TrajLat;
  if (TagTrackBase* track = genericTrack(7); track && track->IsTimeTagged(t))
    generic |= Zuv::EGenericTags::DisableWarp_TrajLong;
  if (auto* favourTrack = dynamic_cast<FloatTagTrack*>(genericTrack(5)); favourTrack && favourTrack->IsTimeTagged(t))
    favour = favourTrack->GetTagValue(t);

  Zuv::EUserTags userTags = Zuv::EUserTags::None;
  if (const UserTrackList* tracks = a_source->FinalUserTagTracks())
    for (const std::unique_ptr<TagTrackBase>& track : *tracks)
      if (track && track->IsTimeTagged(t)) userTags |= m_data->GetUserTagId(track->Name());

  const int jointCount = static_cast<int>(m_data->PoseJoints().size());
  const int pointCount = static_cast<int>(times.size());
  Zuv::PoseData pose(static_cast<int>(m_poseList.size()), cur.ClipId, a_source->GetTrackId(), t, velocity, jointCount,
                     pointCount, favour, tags, favourTags, generic, userTags, a_source->AnimType());
  // The index the source's record will have in its kind's record array.
  pose.AnimId = RecordIndexFor(a_source->AnimType());

  const bool relativeToBody =
      m_data->UseGlobalJointVelocity() == EJointVelocityCalculationMethod::BodyVelocityDependent;
  for (size_t j = 0; j < cur.JointPositions.size() && j < pose.JointsData.size(); ++j) {
    if (!m_matchPropertyBones[j]) continue;  // a joint the model lacks stays zero
    Zuv::JointData& joint = pose.JointsData[j];
    joint.Position = m_helperTransform->InverseTransformPoint(cur.JointPositions[j]);
    if (dt > kEpsilon) {
      joint.Velocity = m_helperTransform->InverseTransformVector(next.JointPositions[j] - cur.JointPositions[j]) / dt;
      if (relativeToBody) joint.Velocity -= velocity;
    }
  }

  // Trajectory points. A prediction time is real seconds; the source plays s clip seconds in each,
  // so the point lies tau x s clip seconds away, and samples are `a_step` clip seconds apart (with
  // s = 1 this is the plain half pose interval).
  const int n = static_cast<int>(a_samples.size());
  const float curYaw = HeadingOf(cur.Rotation);
  auto sampleAt = [&](int i) -> const GlobalSpacePose& {
    return a_samples[static_cast<size_t>(std::clamp(i, 0, n - 1))];
  };
  for (int i = 0; i < pointCount; ++i) {
    float u = t + times[static_cast<size_t>(i)] * s;
    glm::vec3 position;
    float facing;
    const bool inside = loops || (u >= 0.0f && u <= L) || (u < 0.0f && hasBefore) || (u > L && hasAfter);
    if (inside) {
      const float f = std::clamp((u - a_stamp0) / a_step, 0.0f, static_cast<float>(n - 1));
      const int a = static_cast<int>(std::floor(f));
      const int b = std::min(a + 1, n - 1);
      const float w = engine::math::Clamp01(f - static_cast<float>(a));
      position = glm::mix(sampleAt(a).Position, sampleAt(b).Position, w);
      facing = engine::math::LerpAngle(HeadingOf(sampleAt(a).Rotation), HeadingOf(sampleAt(b).Rotation), w);
    } else if (u < 0.0f) {
      const GlobalSpacePose& first = sampleAt(0);
      position = first.Position;
      if (a_source->UseExtrapolateTrajectory())
        position = first.Position + (first.Position - sampleAt(2).Position) / (2.0f * a_step) * std::fabs(u);
      facing = HeadingOf(first.Rotation);
    } else {
      const GlobalSpacePose& last = sampleAt(n - 1);
      position = last.Position;
      if (a_source->UseExtrapolateTrajectory())
        position = last.Position + (last.Position - sampleAt(n - 3).Position) / (2.0f * a_step) * (u - L);
      facing = HeadingOf(last.Rotation);
    }
    if (a_source->UseFlattenTrajectory()) position.y = 0.0f;
    Zuv::TrajectoryPoint& point = pose.Trajectory[static_cast<size_t>(i)];
    point.Position = m_helperTransform->InverseTransformPoint(position);
    point.FacingAngle = facing - curYaw;
  }

  m_poseList.push_back(std::move(pose));
  a_source->AddToPoseList(m_poseList.back());
}

std::unique_ptr<Zuv::ZuvAnimData> ZuvPreProcessData::PreProcessAnimationDataRuntime(
    std::vector<std::string>* a_problems) {
  ZuvPreProcessor processor;
  auto data = std::make_unique<Zuv::ZuvAnimData>();
  data->SetName(GetName() + "_AnimData");
  const bool done = processor.SetupSceneForProcessing(this) && processor.PreProcessData(data.get());
  if (a_problems) *a_problems = processor.Problems();
  if (!done) return nullptr;
  return data;
}

// ---- Lookups ------------------------------------------------------------------------------------

int ZuvPreProcessor::GetCurveBindingId(const std::string& a_curveName) const {
  const auto found = std::find(m_curveBindings.begin(), m_curveBindings.end(), a_curveName);
  return found == m_curveBindings.end() ? -1 : static_cast<int>(found - m_curveBindings.begin());
}

int ZuvPreProcessor::GetEventIdByName(const std::string& a_eventName) const {
  const auto found = std::find(m_combinedEventNames.begin(), m_combinedEventNames.end(), a_eventName);
  return found == m_combinedEventNames.end() ? -1 : static_cast<int>(found - m_combinedEventNames.begin());
}

float ZuvPreProcessor::WrapAnimationTime(float _time, const engine::AnimationClip* _clip) {
  const float L = LengthOf(_clip);
  if (!(L > 0.0f)) return _time;
  if (_time < -kEpsilon) {
    const float wraps = std::floor(std::fabs(_time) / L);
    return L + (_time + L * wraps);
  }
  if (_time > L) return _time - L * std::floor(_time / L);
  return _time;
}

}  // namespace ZuvEditor
