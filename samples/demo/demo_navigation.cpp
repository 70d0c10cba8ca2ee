/*
 * Runs two short simulations, each in its own world with the same floor and wall, and gathers
 * their measurements in one summary. The first sends a character to the destinations in turn and
 * compares the agent's motion with the root motion frame by frame. The second moves a capsule
 * through a listener on the decoupler while the frame loop steers the model; the two are tied
 * together by the corner and wait variables, which the listener writes and the loop reads.
 * Distances are measured on the ground plane.
 */
#include "samples/demo/demo_navigation.h"

#include <algorithm>
#include <cmath>

#include "animator/zuv_animator.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "locomotion/motion/engine_controller_wrapper.h"
#include "locomotion/motion/zuv_animation_decoupler.h"
#include "locomotion/motion/zuv_decouple_motion_applicator.h"
#include "locomotion/motion/zuv_root_motion_applicator.h"
#include "locomotion/trajectory/zuv_trajectory_generator.h"
#include "locomotion/trajectory/zuv_trajectory_generator_ai.h"
#include "samples/demo/animator_character.h"
#include "samples/demo/demo_stick.h"
#include "samples/demo/preprocessed_synthetic_database.h"

namespace ZuvSamples {

namespace {

// The level's wall (the hero's scene has the same one) and the walker's course around it.
const glm::vec3 kWallCentre(-8.0f, 1.0f, 6.0f);
const glm::vec3 kWallSize(0.4f, 2.0f, 8.0f);
const glm::vec3 kWalkerStart(-5.0f, 0.0f, 6.0f);
// The first lies straight across the wall from the start, so the walker has to go round one of its
// ends; the second is 2.5 m past the end at z = 10, and the third is back on the starting side.
const glm::vec3 kDestinations[] = {{-11.0f, 0.0f, 6.0f}, {-8.0f, 0.0f, 12.5f}, {-5.0f, 0.0f, 1.0f}};
// The walker has arrived when it stands this close to the destination (the generator stops its
// prediction 1 m of path before it).
constexpr float kArrivalRadius = 1.25f;  // metres
// The decoupled capsule's rectangle, walked at the demo's walk speed.
const glm::vec3 kCapsuleCorners[] = {{4.0f, 0.0f, -4.0f}, {4.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 0.0f}, {8.0f, 0.0f, -4.0f}};
constexpr float kCornerWait = 1.0f;  // seconds
constexpr float kBodyHeight = 1.8f;
constexpr float kBodyRadius = 0.3f;

float Flat(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Signed distance in plan from a point to the wall's rectangle. dx and dz tell how far the point
// lies beyond each pair of faces, negative when between them. At the walker's start dx = 3 - 0.2 =
// 2.8 and dz = 0 - 4 = -4, which gives 2.8. Past a corner both are positive and hypot gives the
// diagonal.
float WallClearance(const glm::vec3& position) {
  const float dx = std::fabs(position.x - kWallCentre.x) - kWallSize.x * 0.5f;
  const float dz = std::fabs(position.z - kWallCentre.z) - kWallSize.z * 0.5f;
  const float outside = std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
  // Inside the wall outside is 0, and the second term gives minus the depth to the nearest face:
  // -0.2 at the centre.
  return outside + std::min(std::max(dx, dz), 0.0f);
}

// The floor's top face lies at y = 0, since a box 1 m high is centred at -0.5.
void AddLevel(engine::World& world) {
  engine::GameObject& ground = world.CreateGameObject("Ground");
  auto addBox = [&ground](const glm::vec3& centre, const glm::vec3& size) {
    auto* box = ground.AddComponent<engine::BoxCollider>();
    box->SetCenter(centre);
    box->SetSize(size);
  };
  addBox({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
  addBox(kWallCentre, kWallSize);
}

void RunWalker(const NavigationDemoOptions& options, NavigationDemoSummary& summary) {
  engine::World world;
  AddLevel(world);
  engine::NavMeshBuildSettings settings;
  settings.agentRadius = 0.4f;
  // Built before the walker is added, while the scene holds just the floor and the wall.
  summary.navMeshBuilt = engine::NavigationWorld::Of(world).BuildFromScene(settings);

  PreprocessedSyntheticDatabase database =
      MakePreprocessedSyntheticDatabase({.idleSet = false, .runFavourTag = false, .events = false});
  AnimatorCharacterFactory factory;
  AnimatorCharacter walker = factory.Build(world, database.data.get(), {.name = "AIWalker", .addGoalSource = false});
  engine::Transform& transform = walker.object->GetTransform();
  transform.SetPosition(kWalkerStart);
  walker.engineAnimator->SetApplyRootMotion(true);
  // Root motion moves the walker's capsule through the applicator and the wrapper, as the hero's.
  auto* walkerController = walker.object->AddComponent<engine::CharacterController>();
  walkerController->SetHeight(kBodyHeight);
  walkerController->SetRadius(kBodyRadius);
  walkerController->SetCenter(glm::vec3(0.0f, kBodyHeight * 0.5f, 0.0f));
  walker.object->AddComponent<ZuvGameplay::EngineControllerWrapper>();
  walker.object->AddComponent<Zuv::ZuvRootMotionApplicator>()->SetEnableGravity(true);
  walker.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  auto* agent = walker.object->AddComponent<engine::NavMeshAgent>();
  agent->SetUpdatePosition(false);  // root motion moves the walker; the agent follows it
  agent->SetUpdateRotation(false);
  agent->SetRadius(0.4f);
  agent->SetSpeed(kDemoWalkSpeed);
  auto* generator = walker.object->AddComponent<Zuv::ZuvTrajectoryGenerator_AI>();
  generator->m_maxSpeed = kDemoWalkSpeed;
  // Without a mesh there is nothing to steer by: arrivals stays empty and wallClearanceMin keeps
  // its initial 1e9.
  if (!summary.navMeshBuilt) return;

  const float dt = options.frameSeconds;
  world.Tick(dt);  // starts the walker and places the agent on the mesh
  // These run across all the legs, including the frames spent holding at a destination; the
  // starting tick above isn't counted.
  double distanceSum = 0.0, ratioSum = 0.0;
  long frames = 0, within = 0;
  for (const glm::vec3& destination : kDestinations) {
    NavigationArrival arrival;
    arrival.destination = destination;
    agent->SetDestination(destination);
    const long legFrames = static_cast<long>(options.legTimeout / dt);
    long holdFrames = -1;
    for (long frame = 0; frame < legFrames; ++frame) {
      const glm::vec3 before = transform.GetPosition();
      world.Tick(dt);
      const glm::vec3 after = transform.GetPosition();
      const float distance = Flat(agent->GetNextPosition(), after);
      distanceSum += distance;
      summary.agentDistanceMax = std::max<double>(summary.agentDistanceMax, distance);
      ++frames;
      summary.wallClearanceMin = std::min<double>(summary.wallClearanceMin, WallClearance(after));
      const float rootSpeed = Flat(after, before) / dt;
      const float agentSpeed = glm::length(agent->GetVelocity());
      // Slow frames are skipped because dividing by a root speed near zero would blow the ratio up
      // and swamp the mean. An agent at 1.3 m/s over a root at 1.25 gives 1.04, which counts as
      // within 10 %.
      if (rootSpeed > 0.5f && agentSpeed > 0.0f) {
        const double ratio = agentSpeed / rootSpeed;
        ratioSum += ratio;
        ++summary.movingFrames;
        if (std::fabs(ratio - 1.0) <= 0.1) ++within;
      }
      // True for the first arrival in a leg only: once holdFrames is set, drifting out of the
      // radius neither restarts the hold nor changes the recorded time.
      if (holdFrames < 0 && Flat(after, destination) < kArrivalRadius) {
        arrival.reached = true;
        arrival.seconds = (frame + 1) * static_cast<double>(dt);
        holdFrames = static_cast<long>(options.arrivalHold / dt);
      }
      // The test comes before the decrement: a hold of 3 ends the leg on the third frame after the
      // arrival, a hold of 0 on the arrival frame itself.
      if (holdFrames >= 0 && holdFrames-- == 0) break;
    }
    if (!arrival.reached) arrival.seconds = options.legTimeout;
    // Taken when the leg ends, so after the hold and not at the moment of arrival.
    arrival.finalDistance = Flat(transform.GetPosition(), destination);
    summary.arrivals.push_back(arrival);
  }
  if (frames > 0) summary.agentDistanceMean = distanceSum / static_cast<double>(frames);
  if (summary.movingFrames > 0) {
    summary.speedRatioMean = ratioSum / static_cast<double>(summary.movingFrames);
    summary.speedWithin10Fraction = static_cast<double>(within) / static_cast<double>(summary.movingFrames);
  }
}

void RunDecoupled(const NavigationDemoOptions& options, NavigationDemoSummary& summary) {
  engine::World world;
  AddLevel(world);
  PreprocessedSyntheticDatabase database =
      MakePreprocessedSyntheticDatabase({.idleSet = false, .runFavourTag = false, .events = false});
  AnimatorCharacterFactory factory;

  engine::GameObject& body = world.CreateGameObject("Decoupled");
  body.GetTransform().SetPosition(kCapsuleCorners[0]);
  auto* controller = body.AddComponent<engine::CharacterController>();
  controller->SetHeight(kBodyHeight);
  controller->SetRadius(kBodyRadius);
  controller->SetCenter(glm::vec3(0.0f, kBodyHeight * 0.5f, 0.0f));
  auto* wrapper = body.AddComponent<ZuvGameplay::EngineControllerWrapper>();
  auto* decoupler = body.AddComponent<Zuv::ZuvAnimationDecoupler>();

  AnimatorCharacter model = factory.Build(
      world, database.data.get(), {.name = "DecoupledModel", .addGoalSource = false, .addTrajectoryGenerator = true});
  engine::GameObject& modelObject = *model.object;
  modelObject.GetTransform().SetParent(&body.GetTransform(), false);
  model.engineAnimator->SetApplyRootMotion(true);
  model.zuv->m_rootMotionMode = Zuv::EZuvRootMotion::RootMotionApplicator;
  model.generator->m_customInput = true;
  model.generator->m_maxSpeed = kDemoWalkSpeed;
  // The applicator is set up before it wakes: its wrapper is on the body above it.
  modelObject.SetActive(false);
  auto* applicator = modelObject.AddComponent<Zuv::ZuvDecoupleMotionApplicator>();
  applicator->m_charController.Reset(wrapper);
  applicator->m_decoupler.Reset(decoupler);
  modelObject.SetActive(true);

  // Gameplay code: the capsule walks the rectangle at walk speed, falling when off the ground.
  // It waits a moment at each corner, and the model, walking behind it, catches up.
  size_t corner = 1;
  // The listener captures wait, corner and capsuleTravelled by reference, so they have to outlive
  // every tick that can call it. corner starts at 1 because the body already stands on corner 0.
  float wait = 0.0f;
  double capsuleTravelled = 0.0;
  decoupler->m_onUpdateMoveLogic.AddListener([&](float deltaTime) {
    const glm::vec3 at = body.GetTransform().GetPosition();
    // Reaching a corner starts the wait and leaves corner as it is; the index moves on when the
    // wait runs out, from corner 3 to (3 + 1) % 4 = 0. The capsule sets off again in that same
    // call.
    if (wait > 0.0f) {
      wait -= deltaTime;
      if (wait <= 0.0f) corner = (corner + 1) % std::size(kCapsuleCorners);
    } else if (Flat(at, kCapsuleCorners[corner]) < 0.01f) {
      wait = kCornerWait;
    }
    glm::vec3 toCorner = wait > 0.0f ? glm::vec3(0.0f) : kCapsuleCorners[corner] - at;
    toCorner.y = 0.0f;
    const float length = glm::length(toCorner);
    // The step is capped at the distance left, so the capsule is sent to the corner and not past
    // it: with 0.015 m to go and a step of 0.02 m the factor is 1. Overshooting could keep it from
    // coming within the 0.01 m tolerance.
    glm::vec3 move =
        length > 0.0f ? toCorner * (std::min(kDemoWalkSpeed * deltaTime, length) / length) : glm::vec3(0.0f);
    if (!wrapper->IsGrounded()) move.y = decoupler->CalculateGravityMoveDelta(deltaTime);
    wrapper->Move(move);
    capsuleTravelled += Flat(body.GetTransform().GetPosition(), at);
  });

  const float dt = options.frameSeconds;
  const long frames = static_cast<long>(options.decoupleSeconds / dt);
  engine::Transform& modelTransform = modelObject.GetTransform();
  glm::vec3 lastModel = modelTransform.GetPosition();
  double sum = 0.0;
  for (long frame = 0; frame < frames; ++frame) {
    // The model walks toward the capsule's corner, as the capsule does, and stands once it has
    // caught up with a waiting capsule.
    glm::vec3 toCorner = kCapsuleCorners[corner] - modelTransform.GetPosition();
    toCorner.y = 0.0f;
    float length = glm::length(toCorner);
    // wait still has the value the listener left in the last tick. A length of 0 becomes zero
    // input below.
    if (wait > 0.0f && Flat(modelTransform.GetPosition(), body.GetTransform().GetPosition()) < 0.15f) length = 0.0f;
    model.generator->SetInput(length > 0.0f ? toCorner.x / length : 0.0f, length > 0.0f ? toCorner.z / length : 0.0f);
    world.Tick(dt);
    const glm::vec3 at = modelTransform.GetPosition();
    const double gap = Flat(at, body.GetTransform().GetPosition());
    sum += gap;
    summary.modelCapsuleMax = std::max(summary.modelCapsuleMax, gap);
    summary.modelTravelled += Flat(at, lastModel);
    lastModel = at;
  }
  summary.decoupleFrames = frames;
  summary.maxDecouple = decoupler->MaxDecouple();
  summary.modelCapsuleMean = frames > 0 ? sum / static_cast<double>(frames) : 0.0;
  summary.capsuleTravelled = capsuleTravelled;
}

}  // namespace

// The runs share just the summary and fill separate fields of it, so neither one's figures depend
// on the other.
NavigationDemoSummary RunNavigationDemo(const NavigationDemoOptions& options) {
  NavigationDemoSummary summary;
  RunWalker(options, summary);
  RunDecoupled(options, summary);
  return summary;
}

}  // namespace ZuvSamples
