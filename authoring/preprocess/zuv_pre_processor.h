#pragma once
// The pre-processor: turns the authored animation sources of a pre-process asset into a pose
// database. It places a temporary copy of the character model ("ZuvTargetPrefab") at the world
// origin, drives it through a one-input mixer of a manually updated animation graph in fixed steps,
// records the root and the matched joints in world space every half pose interval (times the
// source's playback speed), and builds one pose from every second such sample: joint positions and
// velocities, body velocity and trajectory points in the character space of the pose, and the tags
// of the source's tracks at that time. After each source it writes the source's record and its
// events; after all sources it samples the idle sets, copies the foot-step tracks, fills the
// ZuvAnimData asset and links each pose to its neighbours.
//
// A pre-processor serves one run: SetupSceneForProcessing, then PreProcessData. Main thread only;
// the run blocks until the asset is complete. The authored event markers are left clamped to their
// clips and the sources' pose lists hold this run's poses afterwards.
//
// Where the run departs from a plain reading of its steps, it does so to keep data from being lost
// or corrupted (each is said at its place in the .cpp): a set-up that cannot be sampled is refused
// with its problems instead of running; sample times are counted (k x step) rather than summed;
// trajectory look-ups clamp to the samples there are; a joint the model lacks keeps its slot; an
// idle set without a primary clip is skipped, not the end of the pass; every composite and blend
// space gets a foot-step track (empty when it has none) so that track ids stay aligned; a source
// that yields no pose writes no record and does not shift the records of the later ones.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "authoring/blendspaces/zuv_blend_clip.h"
#include "authoring/blendspaces/zuv_blend_space.h"
#include "authoring/composites/zuv_animation_clip_composite.h"
#include "authoring/idlesets/zuv_animation_idle_set.h"
#include "authoring/modules/composite_category.h"
#include "authoring/preprocess/zuv_pre_process_data.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/graph/playable_graph.h"

namespace engine {
class Transform;
class GameObject;
class Animator;
}  // namespace engine

namespace ZuvEditor {

class CharacterModelInstance;

// One half-interval sample of the model, in world space.
struct GlobalSpacePose {
  glm::vec3 Position{0.0f};  // root, metres
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 Forward{0.0f, 0.0f, 1.0f};
  std::vector<glm::vec3> JointPositions;  // matched joints, m_matchPropertyBones order
  int ClipId = 0;                         // clip id of the source's final clip
  float Time = 0.0f;                      // sample time stamp, seconds of the source's time line
  bool TrajectoryOnly = false;            // serves trajectories and velocities only, never a pose
};

// How far a run has come, reported after every simulated source.
struct PreProcessProgress {
  int sourcesDone = 0;
  int sourcesTotal = 0;
  size_t poses = 0;  // poses so far
};

class ZuvPreProcessor {
 public:
  static constexpr float SixtyHz = 0.016666668f;  // seconds, row step of the per-frame tables

  ZuvPreProcessor();
  ~ZuvPreProcessor();
  ZuvPreProcessor(const ZuvPreProcessor&) = delete;
  ZuvPreProcessor& operator=(const ZuvPreProcessor&) = delete;

  // Checks the set-up asset (ZuvPreProcessData::FindPreProcessProblems) and places the model
  // instance and the helper object. False, with the reasons in Problems(), when the asset cannot be
  // sampled; PreProcessData then does nothing.
  bool SetupSceneForProcessing(ZuvPreProcessData* _data);
  // Fills the given asset: Initialize, SetupPlayableGraph, PrepareDataContainers, RunSimulation (with
  // the idle sets, foot-step tracks and FinalizeAnimData), GeneratePoseSequencing; then destroys the
  // graph, the model instance and the helper at once. False when the scene was not set up.
  bool PreProcessData(Zuv::ZuvAnimData* _animData);
  const std::vector<std::string>& Problems() const { return m_problems; }

  // Called after every simulated source when set.
  std::function<void(const PreProcessProgress&)> OnProgress;

  // --- lookups ---------------------------------------------------------------------------------
  int GetCurveBindingId(const std::string& a_curveName) const;
  int GetEventIdByName(const std::string& a_eventName) const;
  // The clip id of a pose from the pre-processor's record lists (its AnimId read by its kind).
  int GetPoseClipIdPreProcess(const Zuv::PoseData& a_poseData) const;
  // The clip id of a pose from the filled asset's record arrays.
  int GetPoseClipId(const Zuv::PoseData& a_poseData) const;
  // A time wrapped into a clip's length (a clip of length 0 or none leaves it as it is).
  static float WrapAnimationTime(float _time, const engine::AnimationClip* _clip);
  // Shortens every run of more than 2a consecutive DoNotUse poses of the pose list to its first a
  // and last a poses (a = ceil(0.3 s / pose interval)); ids are not renumbered. Nothing calls it: a
  // database's pose ids must stay their indices.
  void RemoveEmbededDoNotUsePoses();

  // The clip playlist of a source: clips in play order, the local start time in the first, the
  // local end time in the last, and the index of the final clip. Exposed for tests.
  struct ClipPlaylist {
    std::vector<engine::AnimationClip*> clips;
    float startTime = 0.0f;
    float endTime = 0.0f;
    int finalIndex = 0;
    bool pastCovered = false;  // the clips before the final one cover the first prediction time
  };
  ClipPlaylist GenerateClipPlaylist(IZuvAnim* a_zuvAnim) const;

  // --- what the run collected (for tests and the tool's summary) --------------------------------
  const std::vector<IZuvAnim*>& Sources() const { return m_animList; }
  const std::vector<std::string>& CombinedEventNames() const { return m_combinedEventNames; }
  const std::vector<std::string>& CombinedIdleTraits() const { return m_combinedIdleTraits; }
  const std::vector<engine::AnimationClip*>& SampledClips() const { return m_clips; }
  int CopiedTagSets() const { return m_tagSetCopies; }
  long long GraphEvaluations() const { return m_evaluations; }

 private:
  void Initialize(Zuv::ZuvAnimData* a_animData);
  void SetupPlayableGraph();
  void PrepareDataContainers();
  void RunSimulation();
  void CombineIdleSetTraits();
  void CombineEventNamingModules();

  // One source: samples, poses, record, events.
  void SimulateSource(IZuvAnim* a_source);
  void BuildPose(IZuvAnim* a_source, const std::vector<GlobalSpacePose>& a_samples, size_t a_cur, size_t a_next,
                 float a_stamp0, float a_step);
  int ClipIdOf(engine::AnimationClip* a_clip);

  // Records (written after each source) and the passes after the last one.
  int RecordIndexFor(Zuv::EZuvAnimtype a_kind) const;
  void ProcessClipData(IZuvAnim* a_zuvAnim);
  void ProcessCompositeData(IZuvAnim* a_zuvAnim);
  void ProcessBlendSpaceData(IZuvAnim* a_zuvAnim);
  void ProcessBlendClipData(IZuvAnim* a_zuvAnim);
  void SetCurveData(IZuvAnim* a_zuvAnim, Zuv::MotionCurveData& a_curveData) const;
  void ProcessEventData(IZuvAnim* a_zuvAnim, engine::AnimationClip* a_targetClip, int a_clipId);
  void ProcessIdleSets();
  void ProcessFootStepTracks();
  void AddFootstepTrack(IZuvAnim* a_zuvAnim);
  void FinalizeAnimData();
  void GeneratePoseSequencing();

  // Graph helpers.
  void DestroyMixerChildren();
  engine::PlayableHandle PlayClip(engine::AnimationClip* a_clip, double a_time);
  void Evaluate(float a_step);
  void ResetInstance();
  void RecordSample(GlobalSpacePose& a_sample) const;
  float RootYaw() const;

  ZuvPreProcessData* m_data = nullptr;
  Zuv::ZuvAnimData* m_processedData = nullptr;
  std::unique_ptr<CharacterModelInstance> m_target;
  engine::Animator* m_animator = nullptr;
  engine::PlayableGraph m_playableGraph;
  engine::PlayableHandle m_animationMixer;
  std::vector<engine::Transform*> m_matchPropertyBones;  // null where the model lacks the joint
  std::vector<ZuvAnimationClipComposite*> m_animCompositeList;
  std::vector<ZuvAnimationClipComposite*> m_singleCompositeList;
  std::vector<ZuvAnimationIdleSet*> m_animIdleSetList;
  std::vector<Zuv::ZuvBlendSpace*> m_animBlendSpaceList;
  std::vector<std::unique_ptr<ZuvBlendClip>> m_animBlendClipList;
  std::vector<engine::AnimationClip*> m_clips;
  std::vector<Zuv::FootstepTagTrackData> m_leftFootStepTrackData, m_rightFootStepTrackData;
  std::vector<Zuv::PoseData> m_poseList;
  std::vector<Zuv::EventData> m_eventList;
  std::vector<Zuv::IdleSetData> m_idleSetList;
  std::vector<Zuv::BlendSpaceData> m_blendSpaceList;
  std::vector<Zuv::ClipData> m_clipDataList;
  std::vector<Zuv::BlendClipData> m_blendClipDataList;
  std::vector<Zuv::CompositeData> m_compositeDataList;
  std::vector<IZuvAnim*> m_animList;
  std::vector<std::string> m_curveBindings;
  std::vector<const CompositeCategory*> m_allCompositeCategories;
  std::vector<Zuv::ZuvBlendSpace*> m_allBlendSpaces;
  std::vector<std::string> m_combinedEventNames;
  std::vector<std::string> m_combinedIdleTraits;
  engine::Transform* m_helperTransform = nullptr;
  engine::GameObject* m_helperObject = nullptr;

  std::vector<std::string> m_problems;
  bool m_sceneReady = false;
  int m_tagSetCopies = 0;
  long long m_evaluations = 0;
};

}  // namespace ZuvEditor
