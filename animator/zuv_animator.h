#pragma once
// ZuvAnimator: the engine component that plays a character through motion matching.
//
// It owns the character's animation graph ("<object name>_MotionMatching": script node ->
// layer mixer -> motion-matching mixer of m_maxMixCount slots), the slot states, the state machine
// (Matching, Event, Idle, LoopBlend), the native cost buffers and the binding of the pose-search
// jobs. It finds its collaborators when it initialises: trajectory generators and extensions on its
// own object, the engine animator and the root-motion handler on the animation root or below it,
// the rig integration and the longitudinal warper on its object or below it.
//
// Each frame, in two phases:
//   phase 1 (frame update, or physics step when the engine animator updates there):
//     extensions -> required tags -> timers += dt * speed -> state phase 1 (Matching: current pose,
//     goal, schedule the cost jobs when a search is due) -> job batching across animators
//   phase 2 (the graph's prepare-frame, through MotionMatchingPlayable):
//     state phase 2 (Matching: complete the search, pick the cheapest pose, transition) ->
//     slot blending -> complex animations -> playback speed -> layers -> extensions
//   after the frame: footstep callbacks, post extensions.
// Jobs of up to k_scheduleBatchSize animators are handed to the workers together (ZuvJobBatching);
// every result is read only after its handle is completed on the main thread.
//
// Files: zuv_animator.cpp (start-up, lifecycle, frame phases, footsteps), search/zuv_animator_search.cpp
// (search cycle), search/zuv_search_state.h (its buffers, handles and statistics),
// search/zuv_job_batching.h (the class-wide batching counters), playback/zuv_animator_slots.cpp
// (transitions; the slot mechanics are ComplexAnimPlayback and ZuvSlotBlending),
// zuv_animator_controls.cpp (run-time controls, layer fades), zuv_animator_root_motion.cpp,
// zuv_animator_curves.cpp, states/zuv_animator_states.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "animator/inertialization/inertial_blend_module.h"
#include "animator/interfaces/i_longitudinal_warper.h"
#include "animator/interfaces/i_zuv_engine_rigging_integration.h"
#include "animator/interfaces/i_zuv_extension.h"
#include "animator/interfaces/i_zuv_root_motion.h"
#include "animator/interfaces/i_zuv_trajectory.h"
#include "animator/layers/zuv_layer.h"
#include "animator/playback/complex_anim_playback.h"
#include "animator/playback/zuv_playable_state.h"
#include "animator/search/zuv_job_batching.h"
#include "animator/search/zuv_search_state.h"
#include "animator/states/fsm.h"
#include "animator/warp_module.h"
#include "animator/zuv_animator_enums.h"
#include "database/records/calibration_data.h"
#include "database/records/event_contact.h"
#include "database/records/event_data.h"
#include "database/records/event_frame_data.h"
#include "database/records/foot_step_data.h"
#include "database/records/idle_set_data.h"
#include "database/records/pose_data.h"
#include "database/records/tags.h"
#include "database/search/search_enums.h"
#include "database/search/search_setups.h"
#include "engine/animation/graph/playable_graph.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/jobs/job_handle.h"
#include "engine/jobs/native_array.h"

namespace engine {
class AnimationClip;
class Animator;
class AvatarMask;
class Transform;
}  // namespace engine

namespace Zuv {

class BlendSpaceData;
class ZuvAnimData;
class ZuvNativeAnimData;
class CalibrationModule;
class ZuvEventDefinition;

class ZuvAnimator : public engine::Component {
 public:
  // Value record announced on every transition.
  struct PoseChangeData {
    PoseChangeData() = default;
    PoseChangeData(int poseId, float speedMod, float timeOffset)
        : PoseId(poseId), SpeedMod(speedMod), TimeOffset(timeOffset) {}
    int PoseId = -1;
    float SpeedMod = 1.0f;
    float TimeOffset = 0.0f;  // seconds
  };

  using SetupEvent = engine::Event<>;
  using EventStateEvent = engine::Event<EEventState>;
  using FootStepEvent = engine::Event<const FootStepData&>;
  using IntEvent = engine::Event<int>;
  using PoseChangeEvent = engine::Event<const PoseChangeData&>;

  static constexpr int k_minimaBatchSize = ZuvSearchState::k_minimaBatchSize;
  static constexpr int k_scheduleBatchSize = ZuvJobBatching::k_scheduleBatchSize;

  ZuvAnimator();
  ~ZuvAnimator() override;

  // ---- Settings (editor fields; defaults are the constructor's) ---------------------------------
  float m_updateInterval = 0.012f;                    // seconds between pose searches
  float m_playbackSpeed = 1.0f;                       // current playback speed of the slots
  float m_playbackSpeedSmoothRate = 1.0f;             // speed change toward the desired speed, per second
  float m_matchBlendTime = 0.3f;                      // cross-fade time of a transition, seconds
  float m_turnInPlaceThreshold = 45.0f;               // degrees
  engine::Handle<engine::Transform> m_animationRoot;  // moved by root motion; none = own transform
  engine::AssetRef<engine::AvatarMask> m_animatorControllerMask;
  int m_animControllerLayer = 1;                          // layer-mixer input of the animator-controller node
  std::vector<engine::AssetRef<ZuvAnimData>> m_animData;  // entry 0 is used at start
  engine::AssetRef<CalibrationModule> m_calibrationOverride;
  bool m_doNotSearch = false;
  bool m_debugGoal = true, m_debugChosenTrajectory = true, m_debugPoses = false;  // no run-time effect
  bool m_debugCurrentPose = true;
  int m_debugPoseId = 0, m_debugAnimDataId = 0;
  bool m_recordAnalytics = false;
  EPoseMatchMethod m_poseMatchMethod = EPoseMatchMethod::VelocityCosting;
  EZuvRootMotion m_rootMotionMode = EZuvRootMotion::On;
  ETransitionMethod m_transitionMethod = ETransitionMethod::Blend;
  EPastTrajectoryMode m_pastTrajectoryMode = EPastTrajectoryMode::ActualHistory;
  bool m_applyHumanoidFootIK = true;
  EFavourTagMethod m_favourTagMethod = EFavourTagMethod::Exclusive;
  bool m_applyTrajectoryBlending = false;
  float m_trajectoryBlendingWeight = 0.5f;
  bool m_favourCurrentPose = false;
  bool m_transformGoal = true;
  float m_currentPoseFavour = 0.95f;
  bool m_nextPoseToleranceTest = false;
  float m_nextPoseToleranceDist = 0.2f;   // metres per second of prediction time
  float m_nextPoseToleranceAngle = 2.0f;  // degrees per second of prediction time
  bool m_blendOutEarly = false;           // not read
  ETagBlendMethod m_tagBlendMethod = ETagBlendMethod::HighestWeight;
  EAngularErrorWarp m_angularWarpType = EAngularErrorWarp::On;
  EAngularErrorWarpMethod m_angularWarpMethod = EAngularErrorWarpMethod::CurrentHeading;
  float m_angularErrorWarpRate = 45.0f;              // degrees per second
  float m_angularErrorWarpThreshold = 0.5f;          // metres per second
  float m_angularErrorWarpAngleThreshold = 60.0f;    // degrees
  float m_angularErrorWarpMinAngleThreshold = 0.5f;  // degrees
  ELongitudinalErrorWarp m_longErrorWarpType = ELongitudinalErrorWarp::None;
  glm::vec2 m_speedWarpLimits{0.0f, 0.0f};
  EBlendSpaceSmoothing m_blendSpaceSmoothing = EBlendSpaceSmoothing::None;
  glm::vec2 m_blendSpaceSmoothRate{0.25f, 0.25f};
  int m_maxMixCount = 8;
  int m_primaryBlendChannel = 0;
  bool p_DIYPlayableGraph = false;
  bool p_manualInitialize = false;
  bool m_autoCreateAnimatorController = false;
  float m_minFootstepInterval = 0.2f;  // seconds between two footstep callbacks of one foot
  std::vector<engine::Handle<IZuvExtension>> m_phase1Extensions, m_phase2Extensions, m_postExtensions;
  SetupEvent m_onSetupComplete, m_onIdleTriggered, m_onEventComplete;
  EventStateEvent m_onEventStateChanged;
  IntEvent m_onEventContactReached;
  FootStepEvent m_onLeftFootStepStart, m_onRightFootStepStart;
  PoseChangeEvent m_onPoseChanged;

  // Run-time fields set by the constructor and open to gameplay code.
  int m_startPoseOverride = -1;  // start pose used instead of the data's when not negative
  int m_queueAnimDataSwapId = -1;
  int m_queueAnimDataStartPoseId = -1;
  int m_contactCountToWarp = 1;
  float m_eventSpeedMod = 1.0f;
  bool m_enableIdle = true;  // idle detection on or off (EnableIdle)
  // Cost factor of favoured poses, used as given (below 1 favours, above 1 penalises); the search
  // reads it through SearchFavourMultiplier(). SetFavourMultiplier clamps, this field does not.
  float m_favourMultiplier = 1.0f;
  // The required tags asked for; they take effect at the next phase 1 (RequiredTags()).
  ETags m_desireRequiredTags = ETags::None;
  float LongErrorWarpScale = 1.0f;  // written by the trajectory generator
  float LatErrorWarpAngle = 0.0f;   // degrees
  float DesiredPlaybackSpeed = 1.0f;
  float UserPlaybackSpeedMultiplier = 1.0f;

  // ---- Engine handlers --------------------------------------------------------------------------
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void Update() override;
  // The after-frame update: footsteps and post extensions.
  void LateUpdate() override;
  // The engine animator's root-motion pass (when this component sits on the engine animator's
  // object): applies the frame's root motion by m_rootMotionMode, plus the angular error warp.
  void OnAnimatorMove() override;
  void OnDestroy() override;

  // ---- Start-up ---------------------------------------------------------------------------------
  // Builds everything (see the class comment); a second call does nothing while initialised.
  void Initialize();
  // Builds the animator's chain inside a caller's graph and returns its top node (the caller
  // connects and plays it). Needs p_DIYPlayableGraph. The caller owns that graph's time: played on
  // an engine animator with a speed other than 1, it should not follow that speed
  // (PlayableGraph::SetFollowsAnimatorSpeed(false)), or the clips run at a speed this animator's
  // timers do not.
  engine::PlayableHandle CreateMotionMatchingPlayable(engine::PlayableGraph graph);
  bool IsInitialized() const { return m_initialized; }

  // ---- Frame phases -----------------------------------------------------------------------------
  void ZuvUpdate_Phase1();
  void ZuvUpdate_Phase2();

  // ---- Search cycle -----------------------------------------------------------------------------
  void ComputeCurrentPose();
  void GenerateGoalTrajectory(std::span<const TrajectoryPoint> goal);
  void SchedulePoseSearch();
  bool CloseEnoughTest(const PoseData& nextPose) const;
  void FinalizePoseSearch();
  engine::JobHandle GenerateMinimaJob(int currentPoseId, bool enforceClipChange, int numPoses);
  // Pruned search (animator/search): on by default; the winner and its cost are the full scan's.
  // Off, every search costs every pose, and PoseCosts(), TrajCosts(), ChosenPoseIds() and
  // ChosenPoseCosts() hold every pose's and batch's values afterwards (tools that read every cost,
  // such as a debug view of the whole database, switch it off). On, those buffers hold the values
  // of the costed blocks only (always including the winner's).
  void SetPrunedSearch(bool enabled) { m_search.m_prunedSearchEnabled = enabled; }
  bool PrunedSearch() const { return m_search.m_prunedSearchEnabled; }
  // Poses the last completed search costed (every packed pose on the full path).
  int LastPosesCosted() const { return m_search.m_lastPosesCosted; }
  // The minima settings a search runs with now (favour tags, clip change, current-pose favour).
  PrunedSearchSettings MakePrunedSearchSettings(bool enforceClipChange) const;
  void ApplyTrajectoryErrorLongWarping();
  // Main-thread costs used by idle, loop blends and events.
  float ComputePoseCost(const PoseData& candidate) const;
  float ComputeTrajectoryCost(const PoseData& candidate) const;

  // ---- Root motion and warping ------------------------------------------------------------------
  // Warp settings that replace the angular and longitudinal warp fields above at initialisation.
  engine::AssetRef<WarpModule> m_overrideWarpSettings;
  // Event warps in force (set when an event begins); Linear and Dynamic add a warp in the pass.
  EEventWarpType WarpType = EEventWarpType::None;
  EEventWarpType RotWarpType = EEventWarpType::None;

  EZuvRootMotion RootMotion() const { return m_rootMotionMode; }
  void SetRootMotion(EZuvRootMotion mode) { m_rootMotionMode = mode; }
  EAngularErrorWarp AngularErrorWarpType() const { return m_angularWarpType; }
  void SetAngularErrorWarpType(EAngularErrorWarp type) { m_angularWarpType = type; }
  EAngularErrorWarpMethod AngularErrorWarpMethod() const { return m_angularWarpMethod; }
  void SetAngularErrorWarpMethod(EAngularErrorWarpMethod method) { m_angularWarpMethod = method; }
  float AngularErrorWarpRate() const { return m_angularErrorWarpRate; }
  void SetAngularErrorWarpRate(float degreesPerSecond) { m_angularErrorWarpRate = degreesPerSecond; }
  float AngularErrorWarpThreshold() const { return m_angularErrorWarpThreshold; }
  void SetAngularErrorWarpThreshold(float metresPerSecond) { m_angularErrorWarpThreshold = metresPerSecond; }
  ELongitudinalErrorWarp LongErrorWarpType() const { return m_longErrorWarpType; }
  void SetLongErrorWarpType(ELongitudinalErrorWarp type) { m_longErrorWarpType = type; }
  WarpModule* OverrideWarpSettings() const { return m_overrideWarpSettings.Get(); }
  // The event warps of the last root-motion pass (zero while no event warps), degrees for the turn.
  glm::vec3 PosWarp() const { return PosWarpThisFrame; }
  float RotWarp() const { return RotWarpThisFrame; }
  // The angular trajectory-error correction the last root-motion pass applied, signed degrees (0
  // when none was applied).
  float AngularWarpThisFrame() const { return m_angularWarpThisFrame; }

  // Stores the module; when there is one, its values replace the animator's warp settings (the
  // angular numbers clamped to >= 0, as SetAngularErrorWarping does). Null only clears the override.
  void SetWarpOverride(WarpModule* module);
  // Matching, the current pose allows lateral warping, and the engine animator moves at least
  // m_angularErrorWarpThreshold metres per second.
  bool CanPerformTrajectoryErrorAngularWarping() const;
  // The turn toward the goal's last point for this frame. The error a is the signed ground-plane
  // angle from the reference to the target direction less the turn deltaRot already makes this
  // frame (degrees, wrapped to (-180, 180], stored in LatErrorWarpAngle); the correction is at most
  // m_angularErrorWarpRate * deltaTime * playback speed toward it when the minimum and maximum angle
  // thresholds allow, identity otherwise.
  glm::quat ApplyTrajectoryErrorAngularWarping(const glm::quat& deltaRot, float deltaTime);
  // The type is stored; the method and the numbers (each clamped to >= 0) only when it is not Off.
  void SetAngularErrorWarping(EAngularErrorWarp type, EAngularErrorWarpMethod method, float compensationRate,
                              float distThreshold, float angleThreshold, float minAngleThreshold);
  void SetLongitudinalErrorWarping(ELongitudinalErrorWarp type, glm::vec2 speedWarpLimits);
  // Event warping hooks of the root-motion pass: the warping row of the current event time, and the
  // position (world metres) and rotation warps computed from it (an empty row without rows).
  EventFrameData FetchEventLookupData() const;
  glm::vec3 UpdateEventWarping(const EventFrameData& row);
  glm::quat UpdateEventRotWarping(const EventFrameData& row);

  // ---- Slots and transitions --------------------------------------------------------------------
  void TransitionToPose(const PoseData& pose, float speedMod, float timeOffset);
  void TransitionToPose(int poseId, float speedMod, float timeOffset);
  void TransitionToPose(const PoseChangeData& data, float latency);
  void JumpToPose(const PoseData& pose, float speedMod, float timeOffset);
  void BlendToPose(const PoseData& pose, float speedMod, float timeOffset);
  void SetupPoseInSlot(const PoseData& pose, int slot, float speedMod, float timeOffset);
  void ClearPlayablesInSlot(int slot);
  void UpdateBlending();
  void ResetPose();
  // Strips the extra layers: layer-mixer input 0 weight 1, the controller layer's weight 0, every
  // other layer node from input 1 on disconnected and destroyed with its inputs, and the input
  // count back to max(3, m_animControllerLayer + 1). Nothing without a layer mixer.
  void ResetPlayableGraph();
  // Composite slots switch from clip A to clip B once A has run out (phase 2). Without cross-fades
  // (transition method not Blend) it also advances the used slots' playback positions.
  void UpdateComplexAnims();

  // ---- Blend spaces -----------------------------------------------------------------------------
  // Gradient-band weights of the current blend-space position over `positions`, normalised to sum 1.
  void CalculateBlendSpaceWeightings(const std::vector<glm::vec2>& positions);
  // Recomputes the weights and writes them to the inputs of the slot's node.
  void BlendSpacePositionChanged(const BlendSpaceData& blendSpace, int slot);
  // Only while the chosen pose is a blend-space pose: the desired position, each axis clamped to
  // [-1, 1]; applied at once when instant or without smoothing.
  void SetBlendSpacePosition(float x, float y, bool instant);
  // Moves the position toward the desired one by the smoothing mode (rates per 60 fps frame, scaled
  // by frame time x playback speed x 60) and re-weights the primary slot when it moved. Matching
  // phase 1 runs it while the dominant pose is a blend-space pose.
  void UpdateBlendSpaces();
  // As SetBlendSpacePosition for one axis. When instant or without smoothing the position takes the
  // desired one on both axes whatever the chosen pose; the slot is re-weighted only for a blend-space
  // pose.
  void SetBlendSpacePositionX(float x, bool instant);
  void SetBlendSpacePositionY(float y, bool instant);
  // For a blend-space chosen pose the desired position becomes (0, 0); applied as above, re-weighting
  // the primary slot.
  void ResetBlendSpacePositions(bool instant);
  // Plays blend space `blendSpaceId` as a steerable loop in the LoopBlend state, from its pose of
  // least pose cost, at position (x, y) (not clamped). False, nothing changed, for an id outside the
  // data or a blend space without poses in range.
  bool BeginLoopBlend(int blendSpaceId, float x, float y);
  bool BeginLoopBlend(const std::string& blendSpaceName, float x, float y);
  // Back to Matching (a search at the next phase 1); only in the LoopBlend state.
  void EndLoopBlend();
  // A normalising mixer of the blend space's clips in the animator's graph (input 0 weight 1, the
  // others 0) for a caller to play; null for an id outside the data or without a graph.
  engine::PlayableHandle CreateBlendSpacePlayable(int blendSpaceId);
  glm::vec2 BlendSpacePosition() const { return m_blendSpacePosition; }
  float BlendSpacePositionX() const { return m_blendSpacePosition.x; }
  float BlendSpacePositionY() const { return m_blendSpacePosition.y; }
  float DesiredBlendSpacePositionX() const { return m_desiredBlendSpacePosition.x; }
  float DesiredBlendSpacePositionY() const { return m_desiredBlendSpacePosition.y; }
  EBlendSpaceSmoothing DefaultBlendSpaceSmoothType() const { return m_blendSpaceSmoothing; }
  void SetDefaultBlendSpaceSmoothType(EBlendSpaceSmoothing type) { m_blendSpaceSmoothing = type; }
  glm::vec2 DefaultBlendSpaceSmoothRate() const { return m_blendSpaceSmoothRate; }
  void SetDefaultBlendSpaceSmoothRate(glm::vec2 rate) { m_blendSpaceSmoothRate = rate; }
  // The loop blend's time normalisation: on while a normalising blend space plays as a loop blend.
  bool NormalizeBlendSpaceTime() const { return m_normalizeBlendSpaceTime; }
  float NormalizedBlendSpaceLength() const { return m_normalizedBlendSpaceLength; }
  // The current position without any slot update (weight tables, tests).
  void SetBlendSpacePositionForTest(glm::vec2 position) { m_blendSpacePosition = position; }
  glm::vec2 DesiredBlendSpacePosition() const { return m_desiredBlendSpacePosition; }
  const std::vector<float>& BlendSpaceWeightings() const { return m_blendSpaceWeightings; }
  int CurrentBlendSpaceChannel() const { return m_curBlendSpaceChannel; }

  // ---- Run-time controls ------------------------------------------------------------------------
  void Pause();
  void UnPause();
  void TogglePause() { IsPaused() ? UnPause() : Pause(); }
  bool IsPaused() const { return m_isPaused; }
  // Writes the flag only (no generator, mixer or slot change); the batching count follows it so
  // that the frame's last-animator flush still sees exactly the animators that run.
  void SetIsPaused(bool paused);
  void StopJobs();
  // Selects the calibration set by index of the current data; a negative id is refused with a
  // warning.
  void SetCalibrationData(int id);
  // The first set of the current data (or of a compatible override) with that name.
  void SetCalibrationData(const std::string& name);
  CalibrationModule* OverrideCalibration() const { return m_calibrationOverride.Get(); }
  // Stores the module; a compatible one's set 0 becomes current. Null only clears the override.
  void SetOverrideCalibration(CalibrationModule* module);
  // Swaps to entry `id` of the data list, starting at `startPoseId` (the data's start pose when
  // negative). An id outside the list does nothing; a null entry is refused with an error.
  void SwapAnimData(int id, int startPoseId);
  // Swaps now unless an event plays; an id of 1 or more is also queued for the end of the event.
  void QueueAnimDataSwap(int id, int startPoseId);
  void CancelAnimDataSwapQueue();
  int QueuedAnimDataSwapId() const { return m_queueAnimDataSwapId; }
  float PlaybackSpeed() const { return m_playbackSpeed; }
  // Sets the speed (and the desired speed) at once; every playing slot's clips follow, keeping their
  // own factors.
  void SetPlaybackSpeedNow(float speed);
  // Speed clamped to >= 0. Smooth: only the target, approached each phase 2 at the smooth rate.
  void SetPlaybackSpeed(float speed, bool smooth);
  float UpdateInterval() const { return m_updateInterval; }
  // Clamped to 0 ... 3 seconds.
  void SetUpdateInterval(float seconds);
  // Searches per 60 frames: interval = rate / 60, clamped to 0 ... 3 seconds.
  float UpdateRate() const { return m_updateInterval * 60.0f; }
  void SetUpdateRate(float rate);
  // A generator other than the current one becomes current (null is ignored); it is given the data's
  // prediction times first.
  void SetCurrentTrajectoryGenerator(IZuvTrajectory* generator);
  // The first enabled generator becomes current (unchanged when none is).
  void FetchTrajectoryGenerator();
  void ResetMotion(bool applyToAll);
  // Mean length of the future goal-base positions > minMotion (metres).
  bool DetectMovement(float minMotion) const;
  // |shortest angle from the last goal-base facing to 0| > minAngle (degrees).
  bool DetectAngularMovement(float minAngle) const;
  // DetectMovement(minMotion), or |shortest angle between the animation root rotation's quaternion
  // y (read as degrees) and the last goal-base facing| > minAngle.
  bool DetectMotion(float minMotion, float minAngle) const;
  // The current interpolated pose's LocalVelocity (m/s, character space).
  glm::vec3 BodyVelocity() const { return m_curInterpolatedPose.LocalVelocity; }
  void SetFavourCurrentPose(bool favour, float multiplier);
  engine::AnimationClip* GetDominantClip() const;
  engine::AnimationClip* GetChosenClip() const;

  // ---- Tracked curves ---------------------------------------------------------------------------
  // The current data's curve handle of a name, -1 when unknown.
  int GetCurveHandle(const std::string& name) const;
  // Registered handles answer GetCurveValue from CachedCurveValues (0 until gameplay writes them);
  // an unknown name registers nothing, a second registration of a handle keeps the first.
  void RegisterTrackedCurve(const std::string& name);
  void RegisterTrackedCurve(int handle);
  void RegisterTrackedCurves(std::span<const std::string> names);
  void RegisterTrackedCurves(std::span<const int> handles);
  std::unordered_map<int, float>& CachedCurveValues() { return m_cachedCurveValues; }
  // A curve's value at the playback position of the dominant slot, the primary slot, the two
  // weighted, or every used slot weighted (0 when no weight is left).
  float GetCurveValue(int handle, ECurveBlendType blendType) const;
  float GetCurveValue(const std::string& name, ECurveBlendType blendType) const;
  // The value at the slot's playback position, from the record of the data the slot plays.
  float GetCurveValueFromChannel(const ZuvPlayableState& slot, int handle) const;
  ECurveBlendType TrackedCurveBlendType = ECurveBlendType::Dominant;

  // ---- Tags (animator/tags/) ---------------------------------------------------------------------
  // Required tags choose the native copy searched (at the next phase 1); favour tags scale the costs
  // of matching poses by the favour multiplier at the next search; idle traits choose the idle sets
  // (at the next idle start); user tags are the current pose's, read back. Number forms take tag
  // number n for bit n - 1; name forms take the first exact match in the current data's name table
  // and change nothing for an unknown name (except SetFavourTag, below).
  ETags RequiredTags() const { return m_requiredTags; }
  ETags FavourTags() const { return m_favourTags; }
  ETags IdleTraits() const { return m_idleTraits; }
  float FavourMultiplier() const { return m_favourMultiplier; }
  // The multiplier the minima jobs get: m_favourMultiplier, kept at or above k_minFavourMultiplier
  // (a factor of 0 or less would make every favoured pose cost 0 or less, so the first favoured
  // pose in database order would win whatever it looks like), 1 when it is not a number.
  float SearchFavourMultiplier() const;
  static constexpr float k_minFavourMultiplier = 1e-4f;

  void SetRequiredTags(ETags a_tags);
  // Clamped to 0 ... 32: 0 empties the word, n sets bit n - 1 alone.
  void SetRequiredTag(int a_tagId);
  void SetRequiredTag(const std::string& a_tagName);
  void AddRequiredTags(ETags a_tags);
  void AddRequiredTag(int a_tagId);  // 1 ... 32 only
  void AddRequiredTag(const std::string& a_tagName);
  void RemoveRequiredTags(ETags a_tags);
  void RemoveRequiredTag(int a_tagId);  // 1 ... 32 only
  void RemoveRequiredTag(const std::string& a_tagName);
  // Clears the bits to remove, then sets the bits to add.
  void AddAndRemoveRequiredTags(ETags a_tagsToAdd, ETags a_tagsToRemove);
  void AddAndRemoveRequiredTag(int a_tagIdToAdd, int a_tagIdToRemove);
  // One walk over the tag names: at each position the bit is set when the name is the one to add,
  // then cleared when it is the one to remove; the walk ends after the second match.
  void AddAndRemoveRequiredTags(const std::string& a_tagNameToAdd, const std::string& a_tagNameToRemove);
  void ClearRequiredTags();

  // The favour tags and the multiplier (as SetFavourMultiplier).
  void SetFavourTags(ETags a_tag, float a_favour);
  // Bit (n - 1) modulo 32, no range check (0 gives bit 31).
  void SetFavourTag(int a_tagId, float a_favour);
  // An unknown name clears the favour tags and resets the multiplier to 1.
  void SetFavourTag(const std::string& a_tagName, float a_favour);
  // Clamped to 0 ... the largest float.
  void SetFavourMultiplier(float a_favour);
  void AddFavourTags(ETags a_tags);
  void AddFavourTag(int a_tagId);  // 1 ... 32 only
  void AddFavourTag(const std::string& a_tagName);
  void RemoveFavourTags(ETags a_tags);
  void RemoveFavourTag(int a_tagId);  // 1 ... 32 only
  void RemoveFavourTag(const std::string& a_tagName);
  // No favour tags, multiplier 1.
  void ClearFavourTags();

  EUserTags UserTags() const { return m_curInterpolatedPose.UserTags; }
  EUserTags QueryUserTags() const { return UserTags(); }
  // Every queried bit set (the empty word: always true).
  bool QueryUserTags(EUserTags a_queryTags) const;
  // Bit (n - 1) modulo 32.
  bool QueryUserTag(int a_queryTagId) const;
  // False for an unknown name.
  bool QueryUserTag(const std::string& a_queryTagName) const;

  void SetIdleTraits(ETags a_traits);
  void SetIdleTrait(int a_traitId);  // clamped to 0 ... 32 as SetRequiredTag
  void SetIdleTrait(const std::string& a_traitName);
  void AddIdleTraits(ETags a_traits);
  void AddIdleTrait(int a_traitId);
  void AddIdleTrait(const std::string& a_traitName);
  void RemoveIdleTraits(ETags a_traits);
  void RemoveIdleTrait(int a_traitId);
  void RemoveIdleTrait(const std::string& a_traitName);
  void ClearIdleTraits();
  // Favour tags cleared with the multiplier at 1, the desired required tags emptied, and the idle
  // traits too when asked.
  void ClearAllTags(bool a_includingIdleTraits);

  // ---- Idle (animator/idle/) ---------------------------------------------------------------------
  // With no movement input, a still body (|LocalVelocity|^2 < 0.05) and a goal that does not turn
  // (final goal facing within m_turnInPlaceThreshold of the character while idle, half of it
  // otherwise), the animator plays an idle set of its data: the looping primary clip, after
  // `m_chosenIdleLoopCount` loops a secondary clip (never the same one twice in a row), then the
  // primary again with a loop count drawn from MinLoops ... MaxLoops.
  bool EnableIdle() const { return m_enableIdle; }
  void SetEnableIdle(bool enable) { m_enableIdle = enable; }
  bool IsIdle() const { return m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Idle); }
  bool DetectIdle() const;
  // Chooses the idle set and start pose of least pose cost among the sets of the required tags and
  // idle traits (the first usable set when none fits), plays it and goes to Idle now, raising
  // m_onIdleTriggered. False, with nothing changed, while an event plays or when the data has no
  // idle set with a playable primary pose.
  bool BeginIdle();
  void ForceBeginIdle() { BeginIdle(); }
  const IdleSetData& CurrentIdleSet() const { return m_curIdleSet; }
  bool IdleSetPlaying() const { return m_idleSetPlaying; }
  EIdleState CurrentIdleState() const { return m_idleState; }
  int LastSecondaryIdleClipId() const { return m_lastSecondaryIdleClipId; }
  int ChosenIdleLoopCount() const { return m_chosenIdleLoopCount; }
  float TimeSinceLastIdleStarted() const { return m_timeSinceLastIdleStarted; }
  // The draws of secondaries and loop counts (tests seed it for a repeatable sequence).
  void SeedIdleRandom(std::uint32_t seed) { m_idleRandom.seed(seed); }

  // ---- Events (animator/events/) -------------------------------------------------------------------
  // An event is a one-off authored action played outside the pose search: its best wind-up pose (by
  // pose, trajectory, timing and contact costs over every record of the event's id) is cross-faded
  // in, and the event runs through Windup, Action (one contact per action), FollowThrough and
  // Recovery, warping the root so that each contact lands on the requested world point, then exits to
  // Matching or Idle. Every begin completes the pending search jobs first and returns whether an
  // event started; a request that is refused (priority) or finds no start pose changes nothing of
  // the playing event (the looped and sequence forms still set the event type first).
  bool BeginEvent(const ZuvEventDefinition* a_eventDefinition, ETags a_overrideRequireTags = ETags::DoNotUse);
  bool BeginEvent(const std::string& a_eventName, int a_priority, bool a_exitWithMotion);
  bool BeginEvent(int a_eventId, int a_priority, bool a_exitWithMotion);
  bool BeginLoopedEvent(const std::string& a_eventName, int a_priority, bool a_exitWithMotion);
  bool BeginLoopedEvent(int a_eventId, int a_priority, bool a_exitWithMotion);
  bool BeginLoopedSequence(const std::string& a_eventName, int a_priority, bool a_exitWithMotion);
  bool BeginLoopedSequence(int a_eventId, int a_priority, bool a_exitWithMotion);
  // Matching a desired delay (seconds) to the first contact.
  bool BeginEvent(const std::string& a_eventName, float a_desiredDelay, float a_delayWeight, int a_priority,
                  EEventWarpType a_warpTime);
  bool BeginEvent(int a_eventId, float a_desiredDelay, float a_delayWeight, int a_priority, EEventWarpType a_warpTime,
                  bool a_exitWithMotion);
  // Matching one desired world contact.
  bool BeginEvent(const std::string& a_eventName, const EventContact& a_desiredContact, float a_contactWeight,
                  int a_priority, EEventWarpType a_warp, EEventWarpType a_warpAngle);
  bool BeginEvent(int a_eventId, const EventContact& a_desiredContact, float a_contactWeight, int a_priority,
                  EEventWarpType a_warp, EEventWarpType a_warpAngle, bool a_exitWithMotion);
  // Matching a delay and one contact (the by-name form warps no rotation).
  bool BeginEvent(const std::string& a_eventName, float a_desiredDelay, float a_delayWeight,
                  const EventContact& a_desiredContact, float a_contactWeight, int a_priority, EEventWarpType a_warp,
                  EEventWarpType a_warpTime);
  bool BeginEvent(int a_eventId, float a_desiredDelay, float a_delayWeight, const EventContact& a_desiredContact,
                  float a_contactWeight, int a_priority, EEventWarpType a_warp, EEventWarpType a_warpAngle,
                  EEventWarpType a_warpTime, bool a_exitWithMotion);
  // Matching the first of several contacts; all become the requested contacts (and are warped).
  bool BeginEvent(int a_eventId, std::span<const EventContact> a_desiredContacts, float a_contactWeight, int a_priority,
                  EEventWarpType a_warp, EEventWarpType a_rotWarp, bool a_exitWithMotion);

  // Exits at once to Matching (or Idle, as at the end of an event); nothing outside the Event state.
  void ForceExitEvent();
  // Exits at once to Idle (to Matching when no idle set can play); nothing outside the Event state.
  void ForceExitEventToIdle();
  // Clears the event fields; the copied record stays.
  void ResetEventData();
  void LoopCurrentEvent() { m_eventType = EZuvEventType::Loop; }
  void EndLoopEvent() { m_eventType = EZuvEventType::Standard; }
  void LoopEventSequence() { m_eventType = EZuvEventType::Sequence; }
  void EndEventLoopSequence() { m_eventType = EZuvEventType::Standard; }
  // Move the requested contact of the current contact index while the event plays (nothing when no
  // event plays or the list has no entry there); the desired contact root follows.
  void ModifyDesiredEventContact(const EventContact& a_contact);
  void ModifyDesiredEventContactPosition(const glm::vec3& a_position);
  void ModifyDesiredEventContactRotation(float a_rotationY);
  bool CheckEventPlaying(int a_eventId) const;
  bool CheckEventPlaying(const std::string& a_eventName) const;
  // The first record of the current data with the id. An id without records gives the first record
  // with a warning (an empty record when the data holds none).
  const EventData& GetEventData(int a_eventId) const;
  const EventData& GetEventData(const std::string& a_eventName) const;
  // World position of the event's first wind-up contact from where the root stands now (the root's
  // position when the record has no wind-up contacts).
  glm::vec3 SampleEventContactPoint(int a_eventId) const;
  glm::vec3 SampleEventContactPoint(const std::string& a_eventName) const;

  const EventData& CurrentEvent() const { return m_curEvent; }
  EEventState CurrentEventState() const { return m_curEventState; }
  bool IsEventPlaying() const { return m_fsm.CurrentStateId() == static_cast<unsigned>(EZuvStates::Event); }
  bool IsEventComplete() const { return !IsEventPlaying(); }
  // Seconds; 0 when no event plays.
  float CurrentEventDuration() const;
  float CurrentEventRecovery() const;
  float TimeToLastContact() const;
  EZuvEventType CurrentEventType() const { return m_eventType; }
  int CurrentEventPriority() const { return m_curEventPriority; }
  int CurrentEventContactIndex() const { return m_curEventContactIndex; }
  float CurrentEventContactTime() const { return m_curEventContactTime; }
  float TimeSinceEventTriggered() const { return m_timeSinceEventTriggered; }
  float EventStartTimeOffset() const { return m_eventStartTimeOffset; }
  float EventSpeedMod() const { return m_eventSpeedMod; }
  const std::vector<EventContact>& CurEventContacts() const { return m_curEventContacts; }
  // Where the root will be at the coming contact if the animation plays unwarped, and where it must
  // be (world position, yaw in degrees).
  const EventContact& NextEventContact_Actual_World() const { return m_currentEventRootWorld; }
  const EventContact& NextEventContactRoot_Actual_World() const { return m_currentEventRootWorld; }
  const EventContact& NextEventContact_Desired_World() const { return m_desiredEventRootWorld; }
  const EventContact& NextEventContactRoot_Desired_World() const { return m_desiredEventRootWorld; }
  // Desired contact root less the root (world metres) when the last contact was reached, before the
  // root was placed on it: how well the warping arrived. Zero before the first contact.
  glm::vec3 LastContactArrivalOffset() const { return m_lastContactArrivalOffset; }
  // Contacts reached since start-up.
  int ContactsReached() const { return m_contactsReached; }
  glm::vec3 LinearWarpRate() const { return m_linearWarpRate; }
  float LinearWarpRotRate() const { return m_linearWarpRotRate; }
  EEventWarpType TimeWarpType = EEventWarpType::None;
  EPostEventTrajectoryMode PostEventTrajectoryMode = EPostEventTrajectoryMode::Maintain;

  // ---- Extra layers (animator/layers/) ------------------------------------------------------------
  // Layer ids are layer-mixer input numbers above 0; input 0 is the motion-matching output and
  // input m_animControllerLayer the engine animator controller, registered at start-up as a direct
  // layer (GetLayer(m_animControllerLayer) returns it; RemoveLayer and RemoveAllLayers leave it).
  // Every failure logs one line and changes nothing. a_destroyPlayable has no effect: a removed
  // layer always destroys its nodes. Removing a layer stops its fade and takes it out of the
  // cross-fading layers.
  int AddLayer(engine::AnimationClip* a_clip, float a_weight, bool a_additive, engine::AvatarMask* a_mask,
               bool a_applyFootIK, bool a_beforeController, int a_maxClips);
  int AddLayer(engine::PlayableHandle a_playable, float a_weight, bool a_additive, engine::AvatarMask* a_mask,
               bool a_applyFootIK, bool a_beforeController, int a_maxClips);
  ZuvLayer* GetLayer(int a_layerId);
  int SetLayer(int a_layerId, engine::AnimationClip* a_clip, float a_weight, bool a_additive,
               engine::AvatarMask* a_mask, bool a_applyFootIK, float a_playbackSpeed);
  int SetLayer(int a_layerId, engine::PlayableHandle a_playable, float a_weight, bool a_additive,
               engine::AvatarMask* a_mask, bool a_applyFootIK, float a_playbackSpeed);
  void SetLayerClip(int a_layerId, engine::AnimationClip* a_clip);
  void SetLayerClip(int a_layerId, engine::AnimationClip* a_clip, engine::AvatarMask* a_mask, float a_time,
                    float a_weight, bool a_applyFootIK, float a_playbackSpeed);
  void SetLayerPlayable(int a_layerId, engine::PlayableHandle a_playable, engine::AvatarMask* a_mask, float a_weight,
                        bool a_applyFootIK, float a_playbackSpeed);
  void SetLayerMask(int a_layerId, engine::AvatarMask* a_mask);
  void TransitionLayerClip(int a_layerId, engine::AnimationClip* a_clip, float a_fadeRate, float a_time);
  void TransitionLayerPlayable(int a_layerId, engine::PlayableHandle a_playable, float a_fadeRate, float a_time);
  void BlendInLayer(int a_layerId, float a_fadeRate, float a_targetWeight);
  void BlendOutLayer(int a_layerId, float a_fadeRate, float a_targetWeight);
  // A blend time that is not positive sets the target weight at once.
  void BlendInLayerWithTime(int a_layerId, float a_blendTime, float a_targetWeight);
  void BlendOutLayerWithTime(int a_layerId, float a_blendTime, float a_targetWeight);
  void BlendInController(float a_fadeRate);
  void BlendOutController(float a_fadeRate);
  void BlendInControllerWithTime(float a_blendTime);
  void BlendOutControllerWithTime(float a_blendTime);
  void SetControllerMask(engine::AvatarMask* a_mask);
  void SetControllerLayerWeight(float a_weight);
  void SetLayerSpeed(int a_layerId, float a_playbackSpeed);
  void SetLayerWeight(int a_layerId, float a_weight);
  void SetLayerAdditive(int a_layerId, bool a_additive);
  bool RemoveLayer(int a_layerId, bool a_destroyPlayable);
  void RemoveAllLayers(bool a_destroyPlayable);
  void ResetLayerWeights();
  int LayerCount() const { return static_cast<int>(m_layers.size()); }
  bool IsLayerTransitioning(int a_layerId) const;

  // ---- Inertialization (transition method Inertialization; animator/inertialization/) -------------
  // The motion-matching mixer then has one input per clip of the current data (input i plays clip
  // i); a pose is played by weighting the inputs of its clips, and every pose change (the search's
  // winners, events, idle) is set up here and starts the module's transition with the match blend
  // time, so that the inertializer job smooths the cut.
  void SetupPose(const PoseData& pose, float speedMod, float timeOffset);
  void ClearActiveSlotWeights();
  const InertialBlendModule* InertialBlend() const { return m_inertialBlendModule.get(); }
  const std::vector<int>& ActiveSlots() const { return m_activeSlots; }

  // ---- Layer fades --------------------------------------------------------------------------------
  // Per-frame routines moving layer-mixer input `layerId` toward `targetWeight` by
  // fadeRate * frame time * playback speed per frame (clamped at the target), then ending. They keep
  // their own copy of the weight after the first frame. A layer outside the layer mixer or a rate
  // that is not positive (which could never arrive) ends at once.
  engine::Routine FadeInLayer(int layerId, float fadeRate, float targetWeight);
  engine::Routine FadeOutLayer(int layerId, float fadeRate, float targetWeight);

  // ---- Queries ----------------------------------------------------------------------------------
  ZuvAnimData* CurrentAnimData() const { return m_currentAnimData.Get(); }
  const ZuvNativeAnimData* CurrentNativeAnimData() const { return m_currentNative.get(); }
  int CurrentAnimDataId() const { return m_currentAnimDataId; }
  engine::PlayableGraph ZuvPlayableGraph() const { return m_graph; }
  engine::Animator* EngineAnimator() const;
  engine::PlayableHandle MixerPlayable() const { return m_animationMixer; }
  engine::PlayableHandle LayerMixerPlayable() const { return m_animationLayerMixer; }
  engine::PlayableHandle MotionMatchPlayable() const { return m_motionMatchPlayable; }
  engine::PlayableHandle AnimControllerPlayable() const { return m_animControllerPlayable; }
  engine::Transform* AnimationRoot() const { return m_animationRoot.Get(); }
  const std::vector<ZuvPlayableState>& AnimationState() const { return m_animationStates; }
  int MaxMixCount() const { return m_maxMixCount; }
  int PrimaryBlendChannel() const { return m_primaryBlendChannel; }
  int DominantBlendChannel() const { return m_dominantBlendChannel; }
  ILongitudinalWarper* LongitudinalWarper() const { return m_longErrorWarper.Get(); }
  IZuvTrajectory* TrajectoryGenerator() const { return p_trajectoryGenerator.Get(); }
  IZuvRootMotion* RootMotionHandler() const { return m_rootMotion.Get(); }
  IZuvEngineRiggingIntegration* RiggingIntegration() const { return p_riggingIntegration.Get(); }
  const FSM& StateMachine() const { return m_fsm; }
  FSM& StateMachine() { return m_fsm; }
  unsigned CurrentStateId() const { return m_fsm.CurrentStateId(); }
  int ChosenPoseId() const { return m_curChosenPoseId; }
  int DominantPoseId() const { return m_dominantPose.PoseId; }
  const PoseData& ChosenPose() const { return m_chosenPose; }
  const PoseData& DominantPose() const { return m_dominantPose; }
  const PoseData& CurrentInterpolatedPose() const { return m_curInterpolatedPose; }
  const CalibrationData& CurrentCalibration() const { return m_curCalibData; }
  std::span<const TrajectoryPoint> DesiredGoal() const { return m_desiredGoal; }
  std::span<const TrajectoryPoint> DesiredGoalBase() const { return m_desiredGoalBase; }
  float TimeSinceMotionUpdate() const { return m_timeSinceMotionUpdate; }
  float TimeSinceMotionChosen() const { return m_timeSinceMotionChosen; }
  float PoseInterpolationValue() const { return m_poseInterpolationValue; }
  float CurrentDeltaTime() const { return p_currentDeltaTime; }
  int StartFutureTrajIndex() const { return m_startFutureTrajIndex; }
  bool EnforcePoseSearch() const { return m_enforcePoseSearch; }
  void SetEnforcePoseSearch(bool enforce) { m_enforcePoseSearch = enforce; }
  bool AnimMixerConnected() const { return m_animMixerConnected; }
  float MatchBlendTime() const { return m_matchBlendTime; }
  // Clamped to 0.0001 ... 5 seconds.
  void SetMatchBlendTime(float seconds);
  // One cross-fade time serves every transition: these read and write the match blend time.
  float BlendTime() const { return m_matchBlendTime; }
  void SetBlendTime(float seconds) { SetMatchBlendTime(seconds); }
  float IdleBlendTime() const { return m_matchBlendTime; }
  void SetIdleBlendTime(float seconds) { SetMatchBlendTime(seconds); }
  float EventBlendTime() const { return m_matchBlendTime; }
  void SetEventBlendTime(float seconds) { SetMatchBlendTime(seconds); }
  bool HasTrajectoryJob() const { return static_cast<bool>(m_search.m_trajJobDelegate); }
  bool HasPoseJob() const { return static_cast<bool>(m_search.m_poseJobDelegate); }
  const engine::NativeArray<float>& PoseCosts() const { return m_search.m_poseCosts; }
  const engine::NativeArray<float>& TrajCosts() const { return m_search.m_trajCosts; }
  const engine::NativeArray<int>& ChosenPoseIds() const { return m_search.m_chosenPoseIds; }
  const engine::NativeArray<float>& ChosenPoseCosts() const { return m_search.m_chosenPoseCosts; }
  // Searches whose costs were scheduled and completed since start-up (diagnostics and tests).
  int SearchCount() const { return m_search.m_searchCount; }
  // Cost of the last search's winner (the largest finite float when nothing was found).
  float LastChosenCost() const { return m_search.m_lastChosenCost; }
  // Database pose id of the last search's winner, -1 before the first or when nothing was found.
  int LastSearchWinner() const { return m_search.m_lastSearchWinner; }
  // Main-thread seconds of the searches so far (scheduling in phase 1 plus completion, minima and
  // decision in phase 2; the jobs' worker time in between is not counted).
  double TotalSearchSeconds() const { return m_search.m_totalSearchSeconds; }
  double MaxSearchSeconds() const { return m_search.m_maxSearchSeconds; }

  // ---- Class-wide batching counters (ZuvJobBatching) --------------------------------------------
  // Animators that are initialised, connected (own graph built, or a caller's chain made), enabled
  // and not paused.
  static int ZuvAnimatorCount() { return ZuvJobBatching::ZuvAnimatorCount(); }
  static int CurZuvAnimatorId() { return ZuvJobBatching::CurZuvAnimatorId(); }
  static int ZuvAnimatorStack() { return ZuvJobBatching::ZuvAnimatorStack(); }
  // Called after each hand-over of the scheduled jobs to the workers (tests, profiling).
  static void SetJobFlushObserver(std::function<void()> observer) {
    ZuvJobBatching::SetJobFlushObserver(std::move(observer));
  }

 private:
  class StateMatching;
  class StateEvent;
  class StateIdle;
  class StateLoopBlend;

  // Start-up steps.
  void SetupAnimator();
  void BuildMotionMatchingChain(bool withController);
  void BuildSlots();
  void SetupJobDelegates();
  void SetupExtensions();
  // The native copy of the required tags becomes current; without one idle begins (or the animator
  // parks in Idle). True when it began idling.
  bool FetchNativeAnimData();
  void SelectStartCalibration();
  void AllocateCostBuffers(int poseCount);
  bool EngineAnimatorUsesPhysicsStep() const;
  bool EngineAnimatorHasController() const;
  void AddBasicRootMotionApplicator();

  // Frame steps.
  void RunFrame(float deltaTime);
  void UpdateRequireTags();
  void UpdatePlaybackSpeed();
  // Inertialization set-ups by kind: weight the inputs of the pose's clips (time in seconds, speed
  // factor of the node).
  void SetupComposite(const PoseData& pose, float speedMod, float timeOffset);
  void SetupIdleClip(const PoseData& pose, float speedMod, float timeOffset);
  void SetupBlendSpace(const PoseData& pose, float speedMod, float timeOffset);
  void SetupClip(const PoseData& pose, float speedMod, float timeOffset);
  void SetupBlendClip(const PoseData& pose, float speedMod, float timeOffset);
  void WeightClipInput(int clipId, float weight, float time, float speed);
  void BuildInertialMixer();
  // The record's own playback speed of a pose's animation (1 for kinds without one).
  static float RecordPlaybackSpeed(const ZuvAnimData& data, const PoseData& pose);
  // The pose record's composite switch, time shifts and playback-speed changes on the inputs it plays.
  void UpdateInertialComposite();
  void ShiftInertialInputTimes(float seconds);
  void ApplyPlaybackSpeedToInertialInputs(float previous);
  // Steps the cross-fade of every transitioning layer by the frame time; finished ones leave the list.
  void UpdateLayers();
  // The layer-mixer input a new layer uses, or -1 with the warning.
  int FindOrCreateLayerSlotToUse(bool a_beforeController);
  ZuvLayer* FindLayer(int a_layerId);
  // FindLayer, with a_warning logged when there is no such layer.
  ZuvLayer* FindLayerOrWarn(int a_layerId, const char* a_warning);
  // Puts the layer on the transitioning list once.
  void MarkLayerTransitioning(ZuvLayer& layer);
  void StartLayerFade(ZuvLayer& layer, bool fadeIn, float fadeRate, float targetWeight);
  void StartControllerFade(bool fadeIn, float fadeRate);
  void ForgetLayer(ZuvLayer& layer);
  void UpdateFootSteps();
  void BatchJobs();
  void UpdateMatching_Phase1();
  void UpdateMatching_Phase2();

  // Idle steps (animator/idle/).
  void UpdateIdle();
  void UpdateLoopBlend();
  void CheckIdleSuitability();
  // BeginIdle; the exit of an event passes true (it may start idle while Event is still current).
  bool BeginIdle(bool a_fromEventExit);
  // Parks the animator in Idle without an idle set (the current animation plays on): the waiting
  // state while the required tags have no search data and no idle set can play.
  void ParkInIdle();
  bool UsableIdleSet(const IdleSetData& set) const;
  // The pose of least pose cost among `poseIds` (valid ids only), strictly cheaper than `bestCost`;
  // -1 when none is.
  int CheapestIdlePose(const std::vector<int>& poseIds, float& bestCost) const;
  float ClipLengthOf(int clipId) const;
  void PlayIdlePose(int poseId, int clipId, EIdleState state);

  // Event steps (animator/events/).
  struct EventCandidate {
    int record = -1;       // index in the current data's Events
    int windupIndex = -1;  // wind-up pose step i: pose StartPoseId + i
  };
  // The cheapest wind-up pose over every record with the id (strictly cheaper wins; -1 ids match
  // nothing). `cost` returns the cost of step i of a record, or a NaN to skip the candidate.
  EventCandidate FindEventStartPose(int eventId,
                                    const std::function<float(const EventData&, int, const PoseData&)>& cost) const;
  // Copies the winner and cross-fades to it: record, start offset, chosen pose, first contact time.
  void StartChosenEvent(const EventCandidate& winner, float speedMod);
  // Contact roots of contact 0 from the requested contact C (none: the unwarped contact root is the
  // target) and the chosen wind-up pose's contact W: the rotation snap first, then the positions.
  void SetupFirstContactRoots(const EventContact* C, const EventContact& W);
  void UpdateEvent();
  void ExitEvent();
  void SnapToContact();
  void PostEventTrajectory();
  float RootYaw() const;
  void MoveRootBy(const glm::vec3& offset);
  void TurnRootBy(float degrees);
  // |a / d| of the forward offsets to the current and the desired contact root; 0 when d is 0.
  float EventTimeScaleRatio() const;
  bool CanBeginEvent() const;
  void ResetEventCounters();
  bool BeginEventCore(int a_eventId, float a_desiredDelay, float a_delayWeight, const EventContact* a_contact,
                      float a_contactWeight, int a_priority, EEventWarpType a_warp, EEventWarpType a_warpAngle,
                      EEventWarpType a_warpTime, bool a_exitWithMotion, bool a_strictGate);

  // Helpers.
  const PoseData* PoseAt(int poseId) const;
  engine::AnimationClip* ClipAt(int clipId) const;
  int PoseCount() const;
  float PoseInterval() const;
  // Length (seconds) and loop flag of the animation a pose plays (composites: record length, not
  // looping; others: the primary clip). A pose whose clip is missing reads as endless.
  void AnimationLengthOf(const PoseData& pose, float& length, bool& looping) const;
  bool PrimaryClipLoops(const PoseData& pose) const;
  void SetCounted(bool counted);
  // Initialised, connected, enabled and not paused: the animators the batching counts, so that the
  // "last animator of the frame" flush sees exactly the animators that run phase 1.
  bool RunsPhase1() const { return m_initialized && m_animMixerConnected && GetEnabled() && !m_isPaused; }
  SlotSetupContext MakeSlotContext() const;
  void ApplyPlaybackSpeedToSlots(float previous);
  static void ScaleClipSpeeds(engine::PlayableHandle node, double ratio);
  static void SetClipSpeeds(engine::PlayableHandle node, double speed);
  // The data a slot was set up from (the current data when its entry is gone).
  const ZuvAnimData* SlotData(const ZuvPlayableState& slot) const;
  // The loop blend's time normalisation on the slot's clip speeds, when it applies to `blendSpace`.
  void ApplyLoopBlendClipSpeeds(const BlendSpaceData& blendSpace, int slot);
  CalibrationModule* CompatibleOverride() const;
  void ReleaseData();

  bool m_initialized = false;
  bool m_counted = false;  // this animator is part of ZuvJobBatching's animator count
  bool m_isPaused = false;
  bool m_ownsGraph = false;
  bool m_animMixerConnected = false;

  float m_timeSinceMotionUpdate = 0.0f;
  float m_timeSinceMotionChosen = 0.0f;
  float m_poseInterpolationValue = 0.0f;
  int m_curChosenPoseId = 0;
  int m_dominantBlendChannel = 0;
  PoseData m_curInterpolatedPose;
  PoseData m_chosenPose;
  PoseData m_dominantPose;
  CalibrationData m_curCalibData;
  float p_currentDeltaTime = 0.0f;
  bool m_enforcePoseSearch = false;
  int m_startFutureTrajIndex = 0;
  float m_timeSinceLastLeftFootstep = 0.0f;
  float m_timeSinceLastRightFootstep = 0.0f;
  int m_currentAnimDataId = 0;
  glm::vec3 PosWarpThisFrame{0.0f};
  float RotWarpThisFrame = 0.0f;
  float m_angularWarpThisFrame = 0.0f;  // degrees, see AngularWarpThisFrame()

  engine::PlayableGraph m_graph;
  engine::PlayableHandle m_animationMixer;
  engine::PlayableHandle m_motionMatchPlayable;
  engine::PlayableHandle m_animationLayerMixer;
  engine::PlayableHandle m_animControllerPlayable;
  std::vector<ZuvPlayableState> m_animationStates;
  std::map<int, std::unique_ptr<ZuvLayer>> m_layers;  // extra layers by layer-mixer input
  std::unique_ptr<ZuvLayer> m_controllerLayer;        // the controller's direct layer, when there is one
  std::vector<ZuvLayer*> m_transitioningLayers;       // layers with a cross-fade in progress
  engine::RoutineId m_controllerFadeRoutine = 0;
  std::unique_ptr<InertialBlendModule> m_inertialBlendModule;  // only under method Inertialization
  std::vector<int> m_activeSlots;                              // mixer inputs weighted for the current pose

  engine::Handle<engine::Animator> p_animator;
  engine::Handle<IZuvTrajectory> p_trajectoryGenerator;
  std::vector<engine::Handle<IZuvTrajectory>> m_trajectoryGenerators;
  engine::Handle<IZuvRootMotion> m_rootMotion;
  engine::Handle<IZuvEngineRiggingIntegration> p_riggingIntegration;
  engine::Handle<ILongitudinalWarper> m_longErrorWarper;

  engine::Handle<ZuvAnimData> m_currentAnimData;
  std::shared_ptr<const ZuvNativeAnimData> m_currentNative;
  // The assets this animator counted itself a user of, released exactly once on destruction (the
  // data list may be changed by gameplay meanwhile).
  struct UsedData {
    engine::Handle<ZuvAnimData> data;
    int generation = 0;  // of the native copies this animator counted itself for
  };
  std::vector<UsedData> m_usedData;

  std::vector<TrajectoryPoint> m_desiredGoalBase;
  std::vector<TrajectoryPoint> m_desiredGoal;
  FSM m_fsm;

  // Cost buffers, job binding, jobs in flight and search statistics.
  ZuvSearchState m_search;

  // Tags in force.
  ETags m_requiredTags = ETags::None;
  ETags m_favourTags = ETags::None;
  ETags m_idleTraits = ETags::None;
  bool m_reportedParkedWithoutIdle = false;

  // Idle playback.
  IdleSetData m_curIdleSet;
  bool m_idleSetPlaying = false;  // m_curIdleSet is playing (false while parked without a set)
  EIdleState m_idleState = EIdleState::Primary;
  int m_lastSecondaryIdleClipId = -1;       // index into SecondaryClipIds; -1 before the first secondary
  int m_lastIdleGlobalClipId = -1;          // data clip index of the idle clip playing now
  float m_timeSinceLastIdleStarted = 0.0f;  // seconds x playback speed
  int m_chosenIdleLoopCount = 0;
  std::minstd_rand m_idleRandom{0x5eed};

  // The current event.
  EventData m_curEvent;
  EZuvEventType m_eventType = EZuvEventType::Standard;
  EEventState m_curEventState = EEventState::Windup;
  float m_timeSinceEventTriggered = 0.0f;  // seconds, from the chosen start pose
  int m_curEventPriority = -1;
  int m_eventRequestPriority = -1;  // the priority it was begun with (a loop restores it)
  bool m_exitEventWithMotion = false;
  EventContact m_currentEventRootWorld, m_desiredEventRootWorld;
  std::vector<EventContact> m_curEventContacts;
  float m_eventStartTimeOffset = 0.0f;
  int m_curEventContactIndex = 0;
  float m_curEventContactTime = 0.0f;
  glm::vec3 m_linearWarpRate{0.0f};
  float m_linearWarpRotRate = 0.0f;
  float m_cumActionDuration = 0.0f;
  bool m_warpTimeScaling = false;
  int m_contactCountToTimeScale = 1;
  float m_minWarpTimeScaling = 1.0f, m_maxWarpTimeScaling = 1.0f;
  glm::vec3 m_lastContactArrivalOffset{0.0f};
  int m_contactsReached = 0;
  // This frame's root motion of the engine animator, for Dynamic warping (set by the root-motion pass).
  glm::vec3 m_eventAnimDelta{0.0f};
  glm::quat m_eventAnimRootRot{1.0f, 0.0f, 0.0f, 0.0f};

  int m_curBlendSpaceChannel = 0;
  glm::vec2 m_blendSpacePosition{0.0f};
  glm::vec2 m_desiredBlendSpacePosition{0.0f};
  std::vector<float> m_blendSpaceWeightings;
  std::vector<float> m_blendSpaceClipLengths;  // clip lengths of the loop blend's space
  bool m_normalizeBlendSpaceTime = false;
  float m_normalizedBlendSpaceLength = 0.0f;
  int m_loopBlendSpaceId = -1;  // the blend space played as a loop blend, -1 outside one
  std::vector<const ZuvAnimData*> m_slotData;
  std::unordered_map<int, float> m_cachedCurveValues;  // data by id for the composite update (reused)
};

}  // namespace Zuv
