#pragma once
// What `zuv play` and `zuv demo --capture` add to a scene to show it: a follow-and-orbit camera on
// the hero, skeleton drawing on every motion-matching character, shapes on the demo's plain props,
// and the animator's trajectories as debug lines each frame.

#include "engine/app/render/debug_draw.h"
#include "engine/core/world.h"

namespace Zuv {
class ZuvAnimator;
}

namespace zuv_tool {

// Adds a camera ("Main Camera") with a CameraRig following `hero` (null: looks at the origin),
// a SkeletonRenderer on every object with a ZuvAnimator, a ShapeRenderer on the demo scene's
// "Walker" and "Turntable/Prop" when present, and a shaded shape on every box, sphere and upright
// capsule collider that no character owns. Returns the camera object.
engine::GameObject& DressForRendering(engine::World& world, engine::Transform* hero);

// The edges of every enabled mesh collider, as debug lines for this frame.
void DrawMeshColliders(engine::DebugDraw& debug, const engine::World& world);

// The animator's trajectories in world space: the goal (green), the current pose's trajectory
// (blue) and the chosen pose's trajectory (orange), each point with a short facing tick; the
// character's root position as a white contact dot.
void DrawAnimatorTrajectories(engine::DebugDraw& debug, const Zuv::ZuvAnimator& animator);

}  // namespace zuv_tool
