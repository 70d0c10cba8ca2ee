#include "animator/zuv_animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "animator/playback/motion_matching_playable.h"
#include "animator/states/zuv_animator_states.h"
#include "database/calibration_module.h"
#include "database/native/zuv_native_anim_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/avatar_mask.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Zuv {

ZuvAnimator::ZuvAnimator() = default;

ZuvAnimator::~ZuvAnimator() {
  // Jobs may still read the buffers this object owns; they must finish before the memory goes.
  StopJobs();
  SetCounted(false);
}

void ZuvAnimator::SetCounted(bool counted) {
  if (counted == m_counted) return;
  m_counted = counted;
  ZuvJobBatching::Count(counted);
}

// ---- Engine handlers ----------------------------------------------------------------------------

void ZuvAnimator::Start() {
  if (!p_DIYPlayableGraph || p_manualInitialize) Initialize();
}

void ZuvAnimator::OnEnable() {
  if (m_motionMatchPlayable.IsValid()) m_motionMatchPlayable.SetInputWeight(0, 1.0f);
  UnPause();
}

void ZuvAnimator::OnDisable() {
  Pause();
  if (IZuvTrajectory* generator = p_trajectoryGenerator.Get()) generator->ResetMotion(0.0f);
  m_search.m_poseJobHandle.Complete();
  m_search.m_trajJobHandle.Complete();
  if (m_motionMatchPlayable.IsValid()) m_motionMatchPlayable.SetInputWeight(0, 0.0f);
  StopJobs();
  // Not counted while disabled, whatever the engine reports as "enabled" inside this handler.
  SetCounted(false);
}

void ZuvAnimator::OnDestroy() {
  StopJobs();
  SetCounted(false);
  m_transitioningLayers.clear();
  m_layers.clear();
  m_controllerLayer.reset();
  if (m_inertialBlendModule) m_inertialBlendModule->DisposeNativeData();
  if (m_ownsGraph && m_graph.IsValid()) m_graph.Destroy();
  m_inertialBlendModule.reset();
  m_graph = engine::PlayableGraph();
  m_animMixerConnected = false;
  ReleaseData();
  m_search.Dispose();
  m_initialized = false;
}

void ZuvAnimator::ReleaseData() {
  m_currentNative.reset();
  for (UsedData& used : m_usedData)
    if (ZuvAnimData* asset = used.data.Get()) asset->ReleaseNativeData(used.generation);
  m_usedData.clear();
}

void ZuvAnimator::FixedUpdate() {
  if (!CurrentAnimData() || !EngineAnimatorUsesPhysicsStep()) return;
  RunFrame(engine::Time::FixedDeltaTime());
}

void ZuvAnimator::Update() {
  if (!CurrentAnimData() || EngineAnimatorUsesPhysicsStep()) return;
  RunFrame(engine::Time::DeltaTime());
}

void ZuvAnimator::RunFrame(float deltaTime) {
  p_currentDeltaTime = deltaTime;
  if (m_isPaused || !m_animMixerConnected) return;
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->CacheTransforms();
  ZuvUpdate_Phase1();
}

void ZuvAnimator::LateUpdate() {
  if (!CurrentAnimData() || !m_animMixerConnected) return;
  UpdateFootSteps();
  for (engine::Handle<IZuvExtension>& extension : m_postExtensions)
    if (IZuvExtension* e = extension.Get(); e && e->IsEnabled()) e->UpdatePost();
}

// ---- Start-up -----------------------------------------------------------------------------------

engine::Animator* ZuvAnimator::EngineAnimator() const { return p_animator.Get(); }

bool ZuvAnimator::EngineAnimatorUsesPhysicsStep() const {
  const engine::Animator* animator = p_animator.Get();
  return animator && animator->GetUpdateMode() == engine::EAnimatorUpdateMode::AnimatePhysics;
}

bool ZuvAnimator::EngineAnimatorHasController() const {
  const engine::Animator* animator = p_animator.Get();
  return animator && animator->HasController();
}

void ZuvAnimator::AddBasicRootMotionApplicator() {
  engine::GameObject* object = GetGameObject();
  // The applicator lives in a higher layer; it is created by type name so that this layer does not
  // include it. Until it is registered the animator applies root motion itself (as in mode On).
  if (object && engine::ComponentRegistry::Has("ZuvRootMotionApplicator")) {
    engine::Component* added = object->AddComponentByName("ZuvRootMotionApplicator");
    m_rootMotion.Reset(dynamic_cast<IZuvRootMotion*>(added));
  }
  if (m_rootMotion) {
    engine::Log::Warning(
        "ZuvAnimator: Initialize - Root Motion is set to use a root motion applicator but a root motion "
        "applicator cannot be found. A basic root motion applicator has been added at runtime.");
    return;
  }
  // Saying an applicator was added when none could be would hide why the character moves by itself.
  engine::Log::Warning(
      "ZuvAnimator: Initialize - Root Motion is set to use a root motion applicator but a root motion "
      "applicator cannot be found, and none could be added. Root motion is applied to the animation root "
      "directly.");
}

void ZuvAnimator::Initialize() {
  if (m_initialized || m_graph.IsValid()) return;
  engine::GameObject* object = GetGameObject();
  if (!object) return;

  // The first data entry, the animation root and the engine animator below it.
  ZuvAnimData* data = m_animData.empty() ? nullptr : m_animData[0].Get();
  if (!data || data->Poses.empty() || data->Clips.empty()) {
    engine::Log::Error(
        "ZuvAnimator: Initialize - the first animation data entry is missing or has no poses "
        "or clips. The ZuvAnimator is disabled.");
    SetEnabled(false);
    return;
  }
  m_currentAnimData.Reset(data);
  m_currentAnimDataId = 0;
  if (!m_animationRoot) m_animationRoot.Reset(GetTransform());
  engine::Transform* root = m_animationRoot.Get();
  p_animator.Reset(root->GetGameObject().GetComponentInChildren<engine::Animator>());
  if (!p_animator && !p_DIYPlayableGraph) {
    engine::Log::Error(
        "ZuvAnimator: Initialize - no engine Animator was found on the animation root or below "
        "it. The ZuvAnimator is disabled.");
    m_currentAnimData.Reset();
    SetEnabled(false);
    return;
  }

  // Trajectory generators, each told the prediction times: the first enabled one is current, else the
  // first.
  m_trajectoryGenerators.clear();
  p_trajectoryGenerator.Reset();
  for (IZuvTrajectory* generator : object->GetComponents<IZuvTrajectory>()) {
    m_trajectoryGenerators.emplace_back(generator);
    generator->SetGoalRequirements(data->PosePredictionTimes);
    if (!p_trajectoryGenerator && generator->IsEnabled()) p_trajectoryGenerator.Reset(generator);
  }
  if (!p_trajectoryGenerator && !m_trajectoryGenerators.empty()) p_trajectoryGenerator = m_trajectoryGenerators.front();

  // Root-motion handler, or a basic applicator when the mode needs one.
  m_rootMotion.Reset(root->GetGameObject().GetComponentInChildren<IZuvRootMotion>());
  if (!m_rootMotion && (m_rootMotionMode == EZuvRootMotion::RootMotionApplicator ||
                        m_rootMotionMode == EZuvRootMotion::RootMotionApplicator_AngularErrorWarpingOnly))
    AddBasicRootMotionApplicator();

  // Rig integration.
  p_riggingIntegration.Reset(object->GetComponentInChildren<IZuvEngineRiggingIntegration>());

  // Index of the first future prediction time.
  for (size_t i = 0; i < data->PosePredictionTimes.size(); ++i) {
    if (data->PosePredictionTimes[i] > 0.0f) {
      m_startFutureTrajIndex = static_cast<int>(i);
      break;
    }
  }

  // Playback speed targets and warp accumulators start neutral.
  DesiredPlaybackSpeed = m_playbackSpeed;
  UserPlaybackSpeedMultiplier = 1.0f;
  PosWarpThisFrame = glm::vec3(0.0f);
  RotWarpThisFrame = 0.0f;
  SetWarpOverride(m_overrideWarpSettings.Get());

  // State machine: Idle, Matching (current), Event, LoopBlend.
  m_fsm.AddState(std::make_unique<StateIdle>(*this), EZuvStates::Idle, false);
  m_fsm.AddState(std::make_unique<StateMatching>(*this), EZuvStates::Matching, true);
  m_fsm.AddState(std::make_unique<StateEvent>(*this), EZuvStates::Event, false);
  m_fsm.AddState(std::make_unique<StateLoopBlend>(*this), EZuvStates::LoopBlend, false);

  // Goal arrays of one point per prediction time; current and chosen (start) pose.
  const size_t pointCount = data->PosePredictionTimes.size();
  m_desiredGoalBase.assign(pointCount, TrajectoryPoint());
  m_desiredGoal.assign(pointCount, TrajectoryPoint());
  m_curInterpolatedPose = data->Poses[0];
  int start = m_startPoseOverride >= 0 ? m_startPoseOverride : data->StartPoseId;
  if (start < 0 || start >= static_cast<int>(data->Poses.size())) start = 0;
  m_chosenPose = data->Poses[static_cast<size_t>(start)];
  m_curChosenPoseId = m_chosenPose.PoseId;

  // The animator's own graph, unless it is built inside a caller's.
  if (!p_DIYPlayableGraph) SetupAnimator();

  // Search and chosen-pose timers start at 0, so the first search waits one update interval.
  m_timeSinceMotionUpdate = 0.0f;
  m_timeSinceMotionChosen = 0.0f;

  // Longitudinal warper; stride warping without one falls back to none.
  m_longErrorWarper.Reset(object->GetComponentInChildren<ILongitudinalWarper>());
  if (!m_longErrorWarper && m_longErrorWarpType == ELongitudinalErrorWarp::Stride)
    m_longErrorWarpType = ELongitudinalErrorWarp::None;

  // Native copies of every data asset; this animator counts as one user of each, once.
  m_usedData.clear();
  for (engine::AssetRef<ZuvAnimData>& entry : m_animData) {
    ZuvAnimData* asset = entry.Get();
    if (!asset) continue;
    if (std::any_of(m_usedData.begin(), m_usedData.end(),
                    [asset](const UsedData& used) { return used.data.Get() == asset; }))
      continue;
    const int generation = asset->InitializeNativeData();
    m_usedData.push_back({engine::Handle<ZuvAnimData>(asset), generation});
  }

  // Cost buffers for the largest data set.
  int largest = 0;
  for (UsedData& used : m_usedData)
    if (ZuvAnimData* asset = used.data.Get()) largest = std::max(largest, asset->MaxPoseUseCount());
  AllocateCostBuffers(largest);

  // Cost-job binding for the current data's counts.
  SetupJobDelegates();

  // Start calibration: the override's set 0 when compatible, else the data's.
  SelectStartCalibration();

  // The native copy for the required tags is fetched once everything it may need (delegates,
  // calibration, slots) exists, since a missing copy starts the idle state at once.
  FetchNativeAnimData();

  // Extensions, then counted for batching and announced as set up.
  SetupExtensions();
  m_initialized = true;
  SetCounted(RunsPhase1());
  m_onSetupComplete.Invoke();
}

void ZuvAnimator::AllocateCostBuffers(int poseCount) { m_search.Allocate(poseCount); }

void ZuvAnimator::SelectStartCalibration() {
  ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  if (CalibrationModule* module = m_calibrationOverride.Get()) {
    module->CheckUpdateAnimData(data);
    if (module->IsCompatibleWith(data)) {
      if (const CalibrationData* set = module->GetCalibrationSet(0)) {
        m_curCalibData = *set;
        return;
      }
    }
  }
  if (!data->CalibrationSets.empty() && data->CalibrationSets[0]) m_curCalibData = *data->CalibrationSets[0];
}

void ZuvAnimator::SetupExtensions() {
  engine::GameObject* object = GetGameObject();
  if (!object) return;
  for (IZuvExtension* extension : object->GetComponents<IZuvExtension>()) {
    extension->Initialize();
    if (extension->DoUpdatePhase1()) m_phase1Extensions.emplace_back(extension);
    if (extension->DoUpdatePhase2()) m_phase2Extensions.emplace_back(extension);
    if (extension->DoUpdatePost()) m_postExtensions.emplace_back(extension);
  }
}

bool ZuvAnimator::FetchNativeAnimData() {
  ZuvAnimData* data = CurrentAnimData();
  std::shared_ptr<const ZuvNativeAnimData> found = data ? data->GetNativeAnimData(m_requiredTags) : nullptr;
  if (found) {
    m_currentNative = std::move(found);
    m_reportedParkedWithoutIdle = false;
    // A copy may hold more poses than the buffers were sized for (data changed since start-up).
    if (!m_search.Fits(m_currentNative->PoseCount())) AllocateCostBuffers(m_currentNative->PoseCount());
    return false;
  }
  // No search data for these tags: the previous copy stays, and the animator idles until they have
  // data. An event decides at its own exit (it goes to idle while the tags lack data).
  if (m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Event)) return false;
  if (!BeginIdle()) ParkInIdle();
  return true;
}

// The chain below the output, in m_graph: the motion-matching script node, the layer mixer under it
// (layer 0 on, the others off), the motion-matching mixer on layer 0, the engine animator's
// controller on its layer when asked for and present, and the slots.
void ZuvAnimator::BuildMotionMatchingChain(bool withController) {
  auto behaviour = std::make_unique<MotionMatchingPlayable>();
  behaviour->SetZuvAnimator(this);
  m_motionMatchPlayable = m_graph.CreateScript(std::move(behaviour), 1);
  const int layerCount = std::max(3, m_animControllerLayer + 1);
  m_animationLayerMixer = m_graph.CreateLayerMixer(layerCount);
  m_graph.Connect(m_animationLayerMixer, 0, m_motionMatchPlayable, 0);
  m_motionMatchPlayable.SetInputWeight(0, 1.0f);
  const bool inertial = m_transitionMethod == ETransitionMethod::Inertialization;
  m_animationMixer = inertial ? m_graph.CreateMixer(0, true) : m_graph.CreateMixer(std::max(m_maxMixCount, 1), true);
  m_graph.Connect(m_animationMixer, 0, m_animationLayerMixer, 0);
  if (inertial) {
    // The inertializer job goes between the layer mixer and the script node.
    m_graph.Disconnect(m_motionMatchPlayable, 0);
    m_inertialBlendModule = std::make_unique<InertialBlendModule>();
    engine::PlayableHandle job =
        m_inertialBlendModule->Initialize(p_animator.Get(), nullptr, m_graph, m_animationLayerMixer);
    m_graph.Connect(job, 0, m_motionMatchPlayable, 0);
    m_motionMatchPlayable.SetInputWeight(0, 1.0f);
  }
  for (int i = 0; i < layerCount; ++i) m_animationLayerMixer.SetInputWeight(i, i == 0 ? 1.0f : 0.0f);
  if (withController && EngineAnimatorHasController() && m_animControllerLayer >= 1) {
    m_animControllerPlayable = m_graph.CreateAnimatorController(p_animator->GetController());
    m_graph.Connect(m_animControllerPlayable, 0, m_animationLayerMixer, m_animControllerLayer);
    // Registered as a direct layer so that SetControllerMask and GetLayer reach it; it starts at
    // weight 0 like every input but the motion-matching one.
    m_controllerLayer =
        std::make_unique<ZuvLayer>(m_animControllerLayer, m_animationLayerMixer, m_animControllerPlayable,
                                   m_animatorControllerMask.Get(), 0.0f, false, m_applyHumanoidFootIK, 1.0f);
  }
  if (inertial)
    BuildInertialMixer();
  else
    BuildSlots();
  m_animMixerConnected = true;
}

void ZuvAnimator::SetupAnimator() {
  engine::GameObject* object = GetGameObject();
  ZuvAnimData* data = CurrentAnimData();
  engine::Animator* animator = p_animator.Get();
  if (!object || !data || !animator) return;

  // The graph, named after the character.
  m_graph = engine::PlayableGraph::Create(object->GetName() + "_MotionMatching");
  m_ownsGraph = true;
  m_graph.SetTimeUpdateMode(engine::EGraphUpdateMode::GameTime);
  // This animator keeps the graph's time: its timers and its slots' node speeds both run at the
  // playback speed. The engine animator's speed must not scale the step as well, or the clips would
  // drift from the timers (the playback-sync extension carries that speed over once, as playback
  // speed).
  m_graph.SetFollowsAnimatorSpeed(false);
  // Script node, layer mixer, motion-matching mixer, controller layer, slots.
  BuildMotionMatchingChain(true);
  m_motionMatchPlayable.SetTraversalMode(engine::EPlayableTraversalMode::Passthrough);

  // Output to the engine animator, then play.
  engine::PlayableOutput output = m_graph.CreateAnimationOutput("Animation", animator);
  output.SetSourcePlayable(m_motionMatchPlayable);
  m_graph.Play();
  if (IZuvEngineRiggingIntegration* rig = p_riggingIntegration.Get()) rig->Initialize(m_graph, animator);
}

void ZuvAnimator::BuildSlots() {
  ZuvAnimData* data = CurrentAnimData();
  const int slots = std::max(m_maxMixCount, 1);
  m_animationStates.clear();
  for (int i = 0; i < slots; ++i) m_animationStates.emplace_back(i, m_animationMixer);
  if (m_animationStates.empty() || !data) return;

  // Slot 0 plays the start pose's primary clip from the start pose's time, fully faded in.
  ZuvPlayableState& slot = m_animationStates[0];
  slot.Weight = 1.0f;
  slot.HighestWeight = 1.0f;
  slot.AnimType = EZuvAnimtype::IdleSet;
  slot.AnimId = m_chosenPose.AnimId;
  slot.StartPoseId = m_chosenPose.PoseId;
  slot.StartTime = m_chosenPose.Time;
  slot.Age = 1000.0f;
  slot.ElapsedTime = 0.0f;
  slot.DecayAge = 0.0f;
  slot.BlendStatus = EBlendStatus::Dominant;
  slot.AnimDataId = m_currentAnimDataId;
  if (engine::AnimationClip* clip = ClipAt(m_chosenPose.PrimaryClipId)) {
    slot.TargetPlayable = m_graph.CreateClip(clip);
    slot.TargetPlayable.SetApplyFootIK(m_applyHumanoidFootIK);
    m_graph.Connect(slot.TargetPlayable, 0, m_animationMixer, 0);
    slot.SetTimeX2(m_chosenPose.Time);
    slot.SetSpeed(m_playbackSpeed);
  }
  m_animationMixer.SetInputWeight(0, 1.0f);
  m_dominantBlendChannel = 0;
  m_primaryBlendChannel = 0;
  m_dominantPose = m_chosenPose;
}

engine::PlayableHandle ZuvAnimator::CreateMotionMatchingPlayable(engine::PlayableGraph graph) {
  if (!p_DIYPlayableGraph) {
    engine::Log::Error(
        "Attempting to use a DIYPlayableGraph feature without checking DIYPlayableGraph in the ZuvAnimator. "
        "Aborting Operation");
    return m_motionMatchPlayable;
  }
  if (!graph.IsValid()) {
    // Building nodes in an invalid graph would only pretend to succeed.
    engine::Log::Error("Trying to create a MotionMatchingPlayable, but the passed PlayableGraph is invalid");
    return m_motionMatchPlayable;
  }
  // Built once: a second call returns the same chain instead of leaking a new one.
  if (m_animMixerConnected) return m_motionMatchPlayable;
  Initialize();
  if (!m_initialized) return {};
  m_graph = graph;
  m_ownsGraph = false;

  BuildMotionMatchingChain(m_autoCreateAnimatorController);
  SetCounted(RunsPhase1());
  return m_motionMatchPlayable;
}

// ---- Frame phases -------------------------------------------------------------------------------

void ZuvAnimator::ZuvUpdate_Phase1() {
  for (engine::Handle<IZuvExtension>& extension : m_phase1Extensions)
    if (IZuvExtension* e = extension.Get(); e && e->IsEnabled()) e->UpdatePhase1();
  UpdateRequireTags();
  const float d = p_currentDeltaTime * m_playbackSpeed;
  m_timeSinceMotionUpdate += d;
  m_timeSinceMotionChosen += d;
  m_fsm.Update_Phase1();
  BatchJobs();
}

void ZuvAnimator::BatchJobs() { ZuvJobBatching::OnPhase1(engine::Time::FrameCount()); }

void ZuvAnimator::ZuvUpdate_Phase2() {
  m_fsm.Update_Phase2();
  if (m_transitionMethod == ETransitionMethod::Blend) UpdateBlending();
  UpdateComplexAnims();
  UpdatePlaybackSpeed();
  if (m_inertialBlendModule) m_inertialBlendModule->UpdateTransition(p_currentDeltaTime);
  UpdateLayers();
  for (engine::Handle<IZuvExtension>& extension : m_phase2Extensions)
    if (IZuvExtension* e = extension.Get(); e && e->IsEnabled()) e->UpdatePhase2();
}

void ZuvAnimator::UpdateRequireTags() {
  if (m_desireRequiredTags == m_requiredTags) return;
  m_requiredTags = m_desireRequiredTags;
  // An idle begun for missing search data has just chosen for the new tags: no second start.
  if (!FetchNativeAnimData()) CheckIdleSuitability();
}

void ZuvAnimator::UpdatePlaybackSpeed() {
  const float target = DesiredPlaybackSpeed * UserPlaybackSpeedMultiplier;
  if (std::fabs(target - m_playbackSpeed) <= 0.001f) return;
  const float step = m_playbackSpeedSmoothRate * p_currentDeltaTime;
  if (std::fabs(target - m_playbackSpeed) <= step)
    m_playbackSpeed = target;
  else
    m_playbackSpeed += target > m_playbackSpeed ? step : -step;
  // Only the field moves: slots take the speed up when they are set up, and the timers and fades
  // advance by it from the next frame on.
}

void ZuvAnimator::ApplyPlaybackSpeedToSlots(float previous) {
  // The slots' timers advance at the playback speed, so their nodes must too (or the current pose
  // drifts from what is shown). Scaling keeps each node's own factors (speed mod, record speed, time
  // normalisation); from a speed of 0 they are rebuilt from the slot's playback rate.
  if (m_playbackSpeed == previous) return;
  if (m_inertialBlendModule) {
    ApplyPlaybackSpeedToInertialInputs(previous);
    return;
  }
  for (size_t i = 0; i < m_animationStates.size(); ++i) {
    const ZuvPlayableState& slot = m_animationStates[i];
    if (slot.BlendStatus == EBlendStatus::None) continue;
    if (previous > 0.0f) {
      ScaleClipSpeeds(slot.TargetPlayable, static_cast<double>(m_playbackSpeed) / previous);
      continue;
    }
    // From 0 nothing is left to scale: each clip's own factor is rebuilt from the slot's record.
    const ZuvAnimData* data = SlotData(slot);
    if (!data || !ComplexAnimPlayback::SetSlotClipSpeeds(slot, *data, m_playbackSpeed))
      SetClipSpeeds(slot.TargetPlayable, static_cast<double>(m_playbackSpeed) * slot.PlaybackRate);
    if (m_loopBlendSpaceId >= 0 && data && m_loopBlendSpaceId < static_cast<int>(data->BlendSpaces.size()))
      ApplyLoopBlendClipSpeeds(data->BlendSpaces[static_cast<size_t>(m_loopBlendSpaceId)], static_cast<int>(i));
  }
}

const ZuvAnimData* ZuvAnimator::SlotData(const ZuvPlayableState& slot) const {
  if (slot.AnimDataId >= 0 && slot.AnimDataId < static_cast<int>(m_animData.size()))
    if (const ZuvAnimData* data = m_animData[static_cast<size_t>(slot.AnimDataId)].Get()) return data;
  return CurrentAnimData();
}

void ZuvAnimator::SetClipSpeeds(engine::PlayableHandle node, double speed) {
  if (!node.IsValid()) return;
  if (node.GetKind() == engine::EPlayableKind::Clip) {
    node.SetSpeed(speed);
    return;
  }
  const int inputs = node.GetInputCount();
  for (int i = 0; i < inputs; ++i) SetClipSpeeds(node.GetInput(i), speed);
}

void ZuvAnimator::ScaleClipSpeeds(engine::PlayableHandle node, double ratio) {
  if (!node.IsValid()) return;
  if (node.GetKind() == engine::EPlayableKind::Clip) {
    node.SetSpeed(node.GetSpeed() * ratio);
    return;
  }
  const int inputs = node.GetInputCount();
  for (int i = 0; i < inputs; ++i) ScaleClipSpeeds(node.GetInput(i), ratio);
}

void ZuvAnimator::UpdateFootSteps() {
  const float frameTime = engine::Time::DeltaTime();
  m_timeSinceLastLeftFootstep += frameTime;
  m_timeSinceLastRightFootstep += frameTime;
  // While paused the window would stay frozen and report the same step again and again.
  if (m_isPaused || m_animationStates.empty()) return;
  ZuvAnimData* data = CurrentAnimData();
  const int tracks = m_dominantPose.TracksId;
  if (!data || tracks < 0 || tracks >= static_cast<int>(data->LeftFootSteps.size()) ||
      tracks >= static_cast<int>(data->RightFootSteps.size()))
    return;
  const int dominant = std::clamp(m_dominantBlendChannel, 0, static_cast<int>(m_animationStates.size()) - 1);
  float t = m_dominantPose.Time + m_animationStates[static_cast<size_t>(dominant)].ElapsedTime;
  float length = 0.0f;
  bool looping = false;
  AnimationLengthOf(m_dominantPose, length, looping);
  const bool wraps = looping && length > 0.0f && std::isfinite(length);
  if (wraps && t > length) t = std::fmod(t, length);
  const float from = t - p_currentDeltaTime * m_playbackSpeed;

  auto stepStart = [&](const FootstepTagTrackData& track) {
    int s = track.GetStepStart(glm::vec2(from, t));
    // Across the loop seam the window continues at the end of the clip.
    if (s < 0 && wraps && from < 0.0f) s = track.GetStepStart(glm::vec2(from + length, length));
    return s;
  };
  if (m_timeSinceLastLeftFootstep >= m_minFootstepInterval) {
    const FootstepTagTrackData& track = data->LeftFootSteps[static_cast<size_t>(tracks)];
    const int s = stepStart(track);
    if (s >= 0 && s < static_cast<int>(track.FootSteps.size())) {
      m_onLeftFootStepStart.Invoke(track.FootSteps[static_cast<size_t>(s)]);
      m_timeSinceLastLeftFootstep = 0.0f;
    }
  }
  if (m_timeSinceLastRightFootstep >= m_minFootstepInterval) {
    const FootstepTagTrackData& track = data->RightFootSteps[static_cast<size_t>(tracks)];
    const int s = stepStart(track);
    if (s >= 0 && s < static_cast<int>(track.FootSteps.size())) {
      m_onRightFootStepStart.Invoke(track.FootSteps[static_cast<size_t>(s)]);
      m_timeSinceLastRightFootstep = 0.0f;
    }
  }
}

// ---- Helpers ------------------------------------------------------------------------------------

const PoseData* ZuvAnimator::PoseAt(int poseId) const {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data || poseId < 0 || poseId >= static_cast<int>(data->Poses.size())) return nullptr;
  return &data->Poses[static_cast<size_t>(poseId)];
}

engine::AnimationClip* ZuvAnimator::ClipAt(int clipId) const {
  const ZuvAnimData* data = CurrentAnimData();
  if (!data || clipId < 0 || clipId >= static_cast<int>(data->Clips.size())) return nullptr;
  return data->Clips[static_cast<size_t>(clipId)].Get();
}

int ZuvAnimator::PoseCount() const {
  const ZuvAnimData* data = CurrentAnimData();
  return data ? static_cast<int>(data->Poses.size()) : 0;
}

float ZuvAnimator::PoseInterval() const {
  const ZuvAnimData* data = CurrentAnimData();
  return data ? data->PoseInterval : 0.1f;
}

void ZuvAnimator::AnimationLengthOf(const PoseData& pose, float& length, bool& looping) const {
  length = std::numeric_limits<float>::infinity();
  looping = false;
  const ZuvAnimData* data = CurrentAnimData();
  if (!data) return;
  if (pose.AnimType == EZuvAnimtype::Composite) {
    if (pose.AnimId >= 0 && pose.AnimId < static_cast<int>(data->Composites.size()))
      length = data->Composites[static_cast<size_t>(pose.AnimId)].Length;
    return;
  }
  if (const engine::AnimationClip* clip = ClipAt(pose.PrimaryClipId)) {
    length = clip->GetLength();
    looping = clip->IsLooping();
  }
}

bool ZuvAnimator::PrimaryClipLoops(const PoseData& pose) const {
  const ZuvAnimData* data = CurrentAnimData();
  const engine::AnimationClip* clip = data ? ClipAt(pose.PrimaryClipId) : nullptr;
  return clip && clip->IsLooping();
}

}  // namespace Zuv
