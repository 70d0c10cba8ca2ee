#pragma once
// ZuvEventLayers: events played as masked overlays instead of taking over the whole body, so that a
// wave or a reload plays on the upper body while motion matching keeps driving the legs.
//
// It is an animator extension run in phase 2, placed beside a ZuvAnimator. At initialisation it puts
// a layer mixer of its own (one input per event slot) on an extra layer of the animator. A start
// chooses the event's wind-up pose with the animator's own costs (pose, trajectory, timing, favour
// and favour tags), plays that pose's clip from that point in a free slot (else in the slot of least
// weight), masked, and ends the slot once the event's length has played. Each frame a slot's weight
// is the lesser of its blend-in and blend-out ramps over clip time; inside the extension's mixer the
// strongest slot shows at full strength and the animator layer carries the strongest weight. There
// is no warping, no contact handling and no callback.
//
// Main thread only. After initialisation a frame allocates nothing; a start creates one clip node.

#include <string>
#include <vector>

#include "animator/interfaces/i_zuv_extension.h"
#include "animator/zuv_animator_enums.h"
#include "database/records/tags.h"
#include "engine/animation/graph/playable_handle.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AvatarMask;
}

namespace Zuv {

class ZuvAnimator;
class ZuvEventDefinition;
class ZuvLayer;
struct EventData;
struct PoseData;

enum class EEventLayerStatus : int { Inactive = 0, Active = 1, Cancelled = 2 };

// One event slot.
struct EventLayerData {
  EEventLayerStatus LayerStatus = EEventLayerStatus::Inactive;
  engine::PlayableHandle ClipPlayable;  // the slot's clip node
  float StartOffset = 0.0f;             // s: chosen start pose's time less the event's first pose's
  float StartTime = 0.0f;               // s: clip time of the chosen start pose
  float EndTime = 0.0f;                 // s: clip time at which the slot ends
  float CancelTime = 0.0f;              // 99999 once started; nothing reads it
  float BlendInTime = 0.0f;             // s
  float BlendOutTime = 0.0f;            // s
  float PlaybackRate = 1.0f;            // the caller's speed factor
  float Weight = 0.0f;                  // the slot's last computed weight
  engine::AvatarMask* Mask = nullptr;
};

class ZuvEventLayers : public engine::Component, public IZuvExtension {
 public:
  // ---- Settings ---------------------------------------------------------------------------------
  bool m_applyHumanoidFootIK = true;  // foot IK switch of the event clip nodes
  int m_maxActiveEvents = 4;          // event slots (at least 1 is made)

  // ---- Extension --------------------------------------------------------------------------------
  bool IsEnabled() const override { return GetEnabled(); }
  bool DoUpdatePhase1() const override { return false; }
  bool DoUpdatePhase2() const override { return true; }
  bool DoUpdatePost() const override { return false; }
  // Finds the animator on the same object (without one: an error and the component disables
  // itself) and adds the extension's layer to it (weight 0, no mask, foot IK on, after the
  // controller). When the animator's graph does not exist yet (a caller builds it), the layer is
  // added at the first start instead.
  void Initialize() override;
  void UpdatePhase1() override {}
  // Weights the slots from their clip times and ends those whose time reached EndTime.
  void UpdatePhase2() override;
  void UpdatePost() override {}
  void Terminate() override {}

  // ---- Starting ---------------------------------------------------------------------------------
  // Every start returns whether a slot started. A request that finds no start pose, names no event
  // or meets data without any event record changes nothing (one log line says why).
  // From a definition (its Id, switches, weights and desired delay), blend-out = blend-in.
  bool BeginEvent(const ZuvEventDefinition* a_eventDefinition, engine::AvatarMask* a_eventMask, float a_blendInTime,
                  float a_playbackRate);
  bool BeginEvent(const ZuvEventDefinition* a_eventDefinition, engine::AvatarMask* a_eventMask, float a_blendInTime,
                  float a_blendOutTime, float a_playbackRate);
  // By name (through the current data's event names) or id, blend-in = blend-out = a_blendTime.
  bool BeginEvent(const std::string& a_eventName, engine::AvatarMask* a_eventMask, float a_blendTime, bool a_matchPose,
                  bool a_matchTrajectory, float a_playbackRate);
  bool BeginEvent(int a_eventId, engine::AvatarMask* a_eventMask, float a_blendTime, bool a_matchPose,
                  bool a_matchTrajectory, float a_playbackRate);
  // By id: only start poses whose required tags (DoNotUse aside) are the animator's, costed by pose
  // and trajectory as asked. Also sets the animator layer's weight to 1 until the next update.
  bool BeginEvent(int a_eventId, engine::AvatarMask* a_eventMask, float a_blendInTime, float a_blendOutTime,
                  bool a_matchPose, bool a_matchTrajectory, float a_playbackRate);

  // ---- Cancelling and state ---------------------------------------------------------------------
  // Every active slot fades out from its current weight over its blend-out time (with a_blendTime,
  // both blend times become a_blendTime first): it ends at the latest blend-out time x weight of clip
  // time later, and from then on only its blend-out ramp weights it. No event is current
  // afterwards.
  void CancelAllEvents();
  void CancelAllEvents(float a_blendTime);
  // The phase of the most recently started event from its clip time; Recovery when none is current.
  EEventState CurrentEventState() const;
  // Index in the current data's event records of the most recently started event; -1 when none.
  int CurrentEventId() const { return m_currentEventId; }
  int CurrentEventSlotId() const { return m_currentEventSlotId; }

  // ---- Queries ----------------------------------------------------------------------------------
  const std::vector<EventLayerData>& EventLayers() const { return m_eventLayers; }
  engine::PlayableHandle LayerMixer() const { return m_layerMixer; }
  int LayerId() const { return m_layerId; }
  ZuvLayer* BaseLayer() const;
  ZuvAnimator* Animator() const { return m_zuvAnimator.Get(); }

 private:
  struct Candidate {
    int record = -1;  // index in the data's event records
    int step = -1;    // wind-up pose step i: pose StartPoseId + i
  };
  // Adds the layer when it does not exist yet; false when it cannot be added.
  bool EnsureLayer();
  // False (with the warning) when the current data holds no event record.
  bool HasEventRecords() const;
  template <class Cost> Candidate FindStartPose(int a_eventId, Cost&& cost) const;
  bool StartSlot(const Candidate& a_winner, engine::AvatarMask* a_mask, float a_blendInTime, float a_blendOutTime,
                 float a_playbackRate);
  void EndSlot(int a_slot);
  static float CostFactor(const PoseData& a_pose, ETags a_favourTags, float a_favourMultiplier);

  engine::Handle<ZuvAnimator> m_zuvAnimator;
  engine::PlayableHandle m_layerMixer;
  std::vector<EventLayerData> m_eventLayers;
  int m_layerId = 2;
  bool m_hasLayer = false;
  int m_currentEventSlotId = -1;
  int m_currentEventId = -1;
};

}  // namespace Zuv
