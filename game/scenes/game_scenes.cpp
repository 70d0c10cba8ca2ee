/*
 * Fills a World with the objects, components and wiring of one scene per builder function, and
 * hands those builders to the scene manager in build order. Small helpers make the canvases,
 * labels, buttons, boxes and balls; the menus share a backdrop, a button column and a click sound.
 * Button listeners hold raw pointers to logic components made in the same world, so a button and
 * its target belong to the same scene. The game scene is split into three builders that must run
 * in order, because the last one finds objects of the second by name.
 */
#include "game/scenes/game_scenes.h"

#include <memory>

#include "engine/app/ads/ad_service.h"
#include "engine/app/render/camera.h"
#include "engine/app/render/camera_rig.h"
#include "engine/app/render/shapes.h"
#include "engine/app/settings/quality_settings.h"
#include "engine/app/ui/widgets.h"
#include "engine/audio/audio_source.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/ads/ad_placements.h"
#include "game/world/city_components.h"

namespace game {

namespace {

using engine::GameObject;
using engine::UiRect;
using engine::World;

// Also the fill colour of the lobby's progress bar.
const glm::vec4 kButtonColor{0.93f, 0.78f, 0.25f, 1.0f};
// Default for labels over the bright scenery; the lobby and the pause menu pass light colours
// instead, because they put text on dark backgrounds.
const glm::vec4 kTitleColor{0.08f, 0.10f, 0.14f, 1.0f};

// --- interface helpers -------------------------------------------------------------------------

GameObject& MakeCanvas(World& world, const char* name, int sortOrder = 0, engine::Transform* parent = nullptr) {
  GameObject& object = world.CreateGameObject(name, parent);
  object.AddComponent<engine::Canvas>()->m_sortOrder = sortOrder;
  return object;
}

// The label is created in the parent's own world and as its child, so a caller needs no World and
// cannot mix two of them.
engine::Text* MakeText(GameObject& parent, const char* name, const std::string& text, UiRect rect,
                       float fontSize = 30.0f, glm::vec4 color = kTitleColor, bool centered = true) {
  GameObject& object = parent.GetWorld().CreateGameObject(name, &parent.GetTransform());
  auto* label = object.AddComponent<engine::Text>();
  label->m_rect = rect;
  label->m_text = text;
  label->m_fontSize = fontSize;
  label->m_color = color;
  label->m_centered = centered;
  return label;
}

// A button whose click first plays the interface click, then runs `action`.
engine::Button* MakeButton(GameObject& parent, const char* name, const std::string& label, UiRect rect,
                           audioclick* click, std::function<void()> action) {
  GameObject& object = parent.GetWorld().CreateGameObject(name, &parent.GetTransform());
  auto* button = object.AddComponent<engine::Button>();
  button->m_rect = rect;
  button->m_label = label;
  button->m_color = kButtonColor;
  // The pointer is copied into the listener and read at click time, so the audioclick must live as
  // long as the button. A null click leaves the button silent but working.
  button->AddClickListener([click] {
    if (click) click->HoverSound();
  });
  // Calling an empty std::function throws, so an empty action is never registered. The rewarded
  // advertisement's button relies on this: it passes nullptr and gets just the sound here.
  if (action) button->AddClickListener(std::move(action));
  return button;
}

// A column of menu buttons, centred: row i of `rows`, 100 reference pixels apart.
UiRect MenuRow(int i, float top = -120.0f) {
  // With the default top, rows 0, 1 and 2 sit at -120, -20 and 80; at a height of 76 that leaves
  // 24 between them. A different top shifts one row: the settings scene's Back button uses row 3
  // with -80, giving 220 instead of 180, which sets it apart from the presets.
  return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, top + 100.0f * static_cast<float>(i)}, {420.0f, 76.0f}};
}

audioclick* MakeClick(World& world, const GameSceneOptions& options) {
  GameObject& object = world.CreateGameObject("UiSound");
  auto* click = object.AddComponent<audioclick>();
  click->myFx = options.clickSound;
  click->clickFx = options.clickClip;
  // A supplied clickSound wins over clickAudio. The AudioSource and the AudioSourceClick go on the
  // same object because the player uses the source of its own object; myFx then points at that
  // component without owning it.
  if (!click->myFx && options.clickAudio) {
    object.AddComponent<engine::AudioSource>()->SetSpatialBlend(0.0f);
    auto* player = object.AddComponent<AudioSourceClick>();
    player->clip = options.clickAudio;
    click->myFx = player;
  }
  return click;
}

// --- scenery -----------------------------------------------------------------------------------

GameObject& Box(World& world, const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 color, bool collider = true) {
  // The position is the centre of the box, so one that stands on the ground at y 0 needs half its
  // height as y: HouseA is 5 high and placed at 2.5. Pass false for collider when bodies should
  // pass through, as with markers and water surfaces.
  GameObject& object = world.CreateGameObject(name);
  object.GetTransform().SetPosition(at);
  object.AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Box, size, color);
  if (collider) object.AddComponent<engine::BoxCollider>()->SetSize(size);
  return object;
}

// The rigidbody is left dynamic, so a ball starts to fall as soon as the scene runs. The shape
// gets the radius in each component, whereas Box passes full edge lengths.
GameObject& Ball(World& world, const char* name, glm::vec3 at, float radius, glm::vec4 color) {
  GameObject& object = world.CreateGameObject(name);
  object.GetTransform().SetPosition(at);
  object.AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Sphere, glm::vec3(radius), color);
  object.AddComponent<engine::SphereCollider>()->SetRadius(radius);
  object.AddComponent<engine::Rigidbody>();
  return object;
}

// A backdrop for the menus: a camera over a few houses.
void MenuBackdrop(World& world) {
  GameObject& camera = world.CreateGameObject("Main Camera");
  camera.GetTransform().SetPosition({0.0f, 4.0f, -14.0f});
  camera.GetTransform().LookAt({0.0f, 2.0f, 0.0f});
  camera.AddComponent<engine::Camera>();
  Box(world, "HouseA", {-6.0f, 2.5f, 4.0f}, {4.0f, 5.0f, 4.0f}, {0.80f, 0.45f, 0.35f, 1.0f}, false);
  Box(world, "HouseB", {6.0f, 4.0f, 6.0f}, {5.0f, 8.0f, 5.0f}, {0.45f, 0.55f, 0.75f, 1.0f}, false);
  Box(world, "HouseC", {0.0f, 1.5f, 12.0f}, {6.0f, 3.0f, 4.0f}, {0.55f, 0.70f, 0.45f, 1.0f}, false);
}

// --- scenes ------------------------------------------------------------------------------------

void BuildStart(World& world, const GameSceneOptions& options) {
  MenuBackdrop(world);
  // Sits in the first scene of the build order, ahead of the main menu that holds the
  // advertisement components.
  world.CreateGameObject("Ads").AddComponent<AdsInitializer>();
  audioclick* click = MakeClick(world, options);
  GameObject& canvas = MakeCanvas(world, "StartCanvas");
  MakeText(canvas, "Title", "City Walk", {{0.5f, 0.3f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 120.0f}}, 96.0f);
  auto* start = world.CreateGameObject("StartScene").AddComponent<StartScene>();
  MakeButton(canvas, "StartButton", "Start", MenuRow(1), click, [start] { start->LoadScene(); });
}

// The menu; `playLoadsLobby` wires Play to LoadGame (the menu reached by name from the pause menu,
// which has no lobby after it in the build order) instead of Main_Menu.PlayGame.
void BuildMenu(World& world, const GameSceneOptions& options, bool playLoadsLobby) {
  MenuBackdrop(world);
  audioclick* click = MakeClick(world, options);
  GameObject& logic = world.CreateGameObject("MenuLogic");
  auto* menu = logic.AddComponent<Main_Menu>();
  auto* loadGame = logic.AddComponent<LoadGame>();
  auto* loadSettings = logic.AddComponent<LoadSettings>();
  auto* link = logic.AddComponent<Link>();

  GameObject& canvas = MakeCanvas(world, "MenuCanvas");
  MakeText(canvas, "Title", "Main Menu", {{0.5f, 0.2f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 110.0f}}, 80.0f);
  // Captures by value: the listener runs long after this function has returned, when references to
  // its locals would dangle.
  MakeButton(canvas, "Play", "Play", MenuRow(0), click, [=] {
    // From "MainMenu" at index 1 the next scene is the lobby at index 2, so PlayGame works.
    // "MainMenuScene" is registered last and has no next scene, so it must open the lobby through
    // LoadGame.
    if (playLoadsLobby)
      loadGame->LoadScene();
    else
      menu->PlayGame();
  });
  MakeButton(canvas, "Settings", "Settings", MenuRow(1), click, [loadSettings] { loadSettings->LoadScene(); });
  MakeButton(canvas, "Quit", "Quit", MenuRow(2), click, [menu] { menu->QuitGame(); });
  const UiRect corner{{0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -30.0f}, {200.0f, 60.0f}};
  UiRect second = corner;
  // Button width 200 plus a gap of 20.
  second.position.x += 220.0f;
  MakeButton(canvas, "VK", "VK", corner, click, [link] { link->VK(); });
  MakeButton(canvas, "Youtube", "Youtube", second, click, [link] { link->Youtube(); });

  // Advertisements: the interstitial on a button, the rewarded one offered by its own button, and
  // the banner.
  GameObject& ads = world.CreateGameObject("MenuAds");
  auto* interstitial = ads.AddComponent<InterstitialAds>();
  const UiRect adRow{{1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, -30.0f}, {300.0f, 60.0f}};
  UiRect rewardedRow = adRow;
  // Width 300 plus a gap of 20, to the left because this row is anchored at the right edge.
  rewardedRow.position.x -= 320.0f;
  MakeButton(canvas, "ShowAd", "Show ad", adRow, click, [interstitial] { interstitial->ShowAd(); });
  engine::Button* rewardedButton = MakeButton(canvas, "RewardedAd", "Watch for reward", rewardedRow, click, nullptr);
  // The rewarded component is added after its button exists: it switches the button off when made.
  GameObject& rewardedObject = world.CreateGameObject("RewardedAds");
  // The object stays off while the component is added and given its button, and is switched on
  // last, so that work done on activation finds buttonShowAd already set.
  rewardedObject.SetActive(false);
  auto* rewarded = rewardedObject.AddComponent<RewardedAds>();
  rewarded->buttonShowAd.Reset(rewardedButton);
  rewardedObject.SetActive(true);
  world.CreateGameObject("Banner").AddComponent<BannerAds>();
}

// Takes no options because the lobby has no buttons and so needs no click sound. The index of the
// scene to load is passed in, since the game scene is registered after this one.
void BuildLobby(World& world, int gameIndex) {
  GameObject& camera = world.CreateGameObject("Main Camera");
  camera.AddComponent<engine::Camera>()->m_backgroundColor = {0.12f, 0.14f, 0.18f, 1.0f};
  GameObject& canvas = MakeCanvas(world, "LobbyCanvas");
  MakeText(canvas, "Title", "Loading", {{0.5f, 0.35f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 110.0f}}, 80.0f,
           {0.95f, 0.95f, 0.95f, 1.0f});
  GameObject& back = world.CreateGameObject("LoadBarBack", &canvas.GetTransform());
  auto* backImage = back.AddComponent<engine::Image>();
  backImage->m_rect = {{0.5f, 0.6f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 40.0f}};
  backImage->m_color = {0.25f, 0.27f, 0.32f, 1.0f};
  GameObject& barObject = world.CreateGameObject("LoadBar", &canvas.GetTransform());
  auto* bar = barObject.AddComponent<engine::Image>();
  // Sharing the rect keeps the bar exactly over its back, which shows through wherever the bar is
  // not yet filled.
  bar->m_rect = backImage->m_rect;
  bar->m_color = kButtonColor;
  // Starts empty, like the blank text below, because the lobby waits before it begins to load and
  // report progress.
  bar->SetFillAmount(0.0f);
  engine::Text* text = MakeText(canvas, "BarTxt", "", {{0.5f, 0.7f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 60.0f}},
                                40.0f, {0.95f, 0.95f, 0.95f, 1.0f});
  GameObject& lobbyObject = world.CreateGameObject("Loadlobby");
  auto* lobby = lobbyObject.AddComponent<Loadlobby>();
  lobby->LoadBar.Reset(bar);
  lobby->BarTxt.Reset(text);
  // Left at its default of 0, the lobby would load the start scene again.
  lobby->SceneID = gameIndex;
}

void BuildSettings(World& world, const GameSceneOptions& options) {
  MenuBackdrop(world);
  audioclick* click = MakeClick(world, options);
  GameObject& logic = world.CreateGameObject("SettingsLogic");
  auto* settings = logic.AddComponent<Settings>();
  auto* state = logic.AddComponent<LoadSceneID::StateManager>();
  GameObject& canvas = MakeCanvas(world, "SettingsCanvas");
  MakeText(canvas, "Title", "Graphics", {{0.5f, 0.2f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 110.0f}}, 80.0f);
  MakeButton(canvas, "Low", "Low", MenuRow(0), click, [settings] { settings->Low(); });
  MakeButton(canvas, "Medium", "Medium", MenuRow(1), click, [settings] { settings->Medium(); });
  MakeButton(canvas, "High", "High", MenuRow(2), click, [settings] { settings->High(); });
  // Returns by name to "MainMenu", the menu followed by the lobby in the build order, not to the
  // "MainMenuScene" that GoToMainMenu opens.
  MakeButton(canvas, "Back", "Back", MenuRow(3, -80.0f), click, [state] { state->GoToScene(std::string("MainMenu")); });
}

// Game-scene keys for what the interface buttons do, so a controller can reach them too.
class GameKeys final : public engine::Component {
 public:
  explicit GameKeys(EnterExitMG* manager) : m_manager(manager) {}
  void Update() override {
    using engine::Input;
    using engine::KeyCode;
    EnterExitMG* manager = m_manager.Get();
    // The pause flag is static, so no pointer to the pause menu is needed. While it is set these
    // keys do nothing, which keeps cameras, interface and character unchanged behind the pause
    // menu.
    if (!manager || pause_menu::GameIsPaused) return;
    // Two keys for one action share a condition, so pressing both in one frame acts once. The
    // separate ifs let different actions run in the same frame.
    if (Input::GetKeyDown(KeyCode::C) || Input::GetKeyDown(KeyCode::K)) manager->ChangeCam();
    if (Input::GetKeyDown(KeyCode::Tab) || Input::GetKeyDown(KeyCode::H)) manager->NextCamera();
    if (Input::GetKeyDown(KeyCode::Alpha1)) manager->City1();
    if (Input::GetKeyDown(KeyCode::Alpha2)) manager->City2();
    if (Input::GetKeyDown(KeyCode::Alpha3)) manager->City3();
  }

 private:
  engine::Handle<EnterExitMG> m_manager;
};

// The prompt's label follows the prompt image's enabled flag.
class PromptLabel final : public engine::Component {
 public:
  PromptLabel(engine::Image* image, engine::Text* label) : m_image(image), m_label(label) {}
  void LateUpdate() override {
    // The image and the label are separate components with their own enabled flags, so switching
    // the image off would leave the text on screen. Copying the flag in LateUpdate picks up a
    // change made in an Update of the same frame.
    if (m_image && m_label) m_label->SetEnabled(m_image->GetEnabled());
  }

 private:
  engine::Handle<engine::Image> m_image;
  engine::Handle<engine::Text> m_label;
};

// The capsule is raised by 0.9, half its height of 1.8, so the object's origin is at the feet.
// Radius, height and offset match the collider that BuildPlayer adds.
GameObject& StandInCharacter(World& world) {
  GameObject& object = world.CreateGameObject("Hero");
  object.AddComponent<engine::ShapeRenderer>(engine::ShapeKind::Capsule, glm::vec3(0.3f, 1.8f, 0.0f),
                                             glm::vec4(0.90f, 0.72f, 0.52f, 1.0f), glm::vec3(0.0f, 0.9f, 0.0f));
  return object;
}

// The game scene is built in three steps, one per frame of an asynchronous load: the city, the
// props, then the player with its cameras and interface.
void BuildCity(World& world) {
  // The city block: ground, streets of houses, a river with floating props beyond it.
  GameObject& ground = world.CreateGameObject("Ground");
  // The slab is 1 thick with its centre at -0.5, which puts the walkable surface at y 0. Houses,
  // props and markers take their heights from that level.
  ground.GetTransform().SetPosition({0.0f, -0.5f, -4.0f});
  ground.AddComponent<engine::BoxCollider>()->SetSize({60.0f, 1.0f, 52.0f});
  const glm::vec4 houseColors[] = {{0.80f, 0.45f, 0.35f, 1.0f},
                                   {0.45f, 0.55f, 0.75f, 1.0f},
                                   {0.85f, 0.80f, 0.60f, 1.0f},
                                   {0.55f, 0.70f, 0.45f, 1.0f}};
  int house = 0;
  for (float z : {-16.0f, -4.0f, 8.0f})
    for (float x : {-14.0f, 14.0f}) {
      // The factor 3 modulo 4 scatters the heights: houses 0 to 5 come out 4, 10, 8, 6, 4 and 10
      // high. The y position is half the height, so each stands on the ground.
      const float height = 4.0f + 2.0f * static_cast<float>((house * 3) % 4);
      const std::string name = "House" + std::to_string(house);
      Box(world, name.c_str(), {x, height * 0.5f, z}, {6.0f, height, 8.0f}, houseColors[house % 4]);
      ++house;
    }
  GameObject& riverbed = world.CreateGameObject("Riverbed");
  // The top of the bed is at -3.5 + 0.5 = -3, which is also the bottom of the water volume below.
  riverbed.GetTransform().SetPosition({0.0f, -3.5f, 30.0f});
  riverbed.AddComponent<engine::BoxCollider>()->SetSize({60.0f, 1.0f, 12.0f});
  Box(world, "RiverSurface", {0.0f, 0.02f, 30.0f}, {60.0f, 0.04f, 12.0f}, {0.20f, 0.45f, 0.75f, 1.0f}, false);
  // The water volume: its object's height is the level the floaters are pulled towards.
  GameObject& water = world.CreateGameObject("Water");
  water.SetLayer(kWaterLayer);
  water.GetTransform().SetPosition({0.0f, 0.6f, 30.0f});
  auto* waterVolume = water.AddComponent<engine::BoxCollider>();
  waterVolume->SetSize({60.0f, 3.6f, 12.0f});
  // The centre is lowered by half the height of 3.6, so the object's own position is the top of
  // the volume: it reaches from 0.6 down to -3. Changing the size without the centre would
  // separate the water level from the volume.
  waterVolume->SetCenter({0.0f, -1.8f, 0.0f});
  // As a trigger the volume reports bodies but does not stop them; a solid box would hold the
  // floaters on its top face.
  waterVolume->SetIsTrigger(true);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Floater" + std::to_string(i);
    // The four start at x -9, -3, 3 and 9 and at heights 2, 2.5, 3 and 3.5, so they do not touch
    // each other and reach the water one after another.
    GameObject& floater =
        Ball(world, name.c_str(), {-9.0f + 6.0f * static_cast<float>(i), 2.0f + 0.5f * static_cast<float>(i), 29.0f},
             0.5f, {0.90f, 0.55f, 0.20f, 1.0f});
    floater.AddComponent<MyFloater>();
  }
}

void BuildProps(World& world) {
  // Collision props: a ball falls on a signpost, which then falls itself; another falls on a crate,
  // which puts out the lamp beside it.
  GameObject& signpost = Box(world, "Signpost", {-4.0f, 1.5f, 12.0f}, {0.3f, 3.0f, 0.3f}, {0.35f, 0.35f, 0.38f, 1.0f});
  // The component's target is the post it sits on. The ball is placed at the same x and z, so it
  // drops straight from 7 onto the post's top at 3.
  signpost.AddComponent<physics>()->stolb.Reset(&signpost);
  Ball(world, "SignpostBall", {-4.0f, 7.0f, 12.0f}, 0.35f, {0.85f, 0.20f, 0.20f, 1.0f});
  GameObject& lamp = Box(world, "Lamp", {5.5f, 1.0f, 12.0f}, {0.4f, 2.0f, 0.4f}, {1.0f, 0.95f, 0.55f, 1.0f}, false);
  GameObject& crate = Box(world, "Crate", {4.0f, 0.5f, 12.0f}, glm::vec3(1.0f), {0.75f, 0.55f, 0.30f, 1.0f});
  // The target is the lamp, not the crate that gets hit. The ball falls at x 4, over the crate's
  // span of 3.5 to 4.5, and so misses the lamp at 5.5.
  crate.AddComponent<DeactiveonColision>()->targetObject.Reset(&lamp);
  Ball(world, "CrateBall", {4.0f, 9.0f, 12.0f}, 0.35f, {0.85f, 0.20f, 0.20f, 1.0f});

  // Teleport points.
  Box(world, "ExitPoint", {-8.0f, 0.03f, -10.0f}, {1.5f, 0.06f, 1.5f}, {0.3f, 0.9f, 0.4f, 1.0f}, false);
  Box(world, "Teleport", {8.0f, 0.03f, 18.0f}, {1.5f, 0.06f, 1.5f}, {0.3f, 0.9f, 0.4f, 1.0f}, false);
  Box(world, "VehicleSwamp", {0.0f, 0.03f, 22.0f}, {1.5f, 0.06f, 1.5f}, {0.3f, 0.9f, 0.4f, 1.0f}, false);
}

void BuildPlayer(World& world, const GameSceneOptions& options) {
  audioclick* click = MakeClick(world, options);
  // The points were made by BuildProps in an earlier load step, so its locals are out of reach
  // here and the world is searched instead.
  GameObject* exitPoint = world.Find("ExitPoint");
  GameObject* teleport = world.Find("Teleport");
  GameObject* swamp = world.Find("VehicleSwamp");

  // The player.
  GameObject* hero = options.buildCharacter ? options.buildCharacter(world) : nullptr;
  // Covers both an empty builder and one that returns null, so hero is valid from here on.
  if (!hero) hero = &StandInCharacter(world);
  hero->SetTag(kPlayerTag);
  auto* capsule = hero->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.3f);
  capsule->SetHeight(1.8f);
  // Half the height of 1.8, so the capsule's lower end is at the root's origin. A character from
  // buildCharacter therefore needs its root at its feet.
  capsule->SetCenter({0.0f, 0.9f, 0.0f});
  // A kinematic body is moved by code and not by gravity or impacts, yet still takes part in
  // trigger detection, which the enter zone depends on.
  hero->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);

  // Cameras: following, top-down and overview, cycled by the manager; the minimap renders into a
  // texture shown in the interface.
  GameObject& follow = world.CreateGameObject("FollowCamera");
  follow.AddComponent<engine::Camera>();
  follow.AddComponent<engine::CameraRig>()->SetFollowTarget(&hero->GetTransform());
  GameObject& top = world.CreateGameObject("TopCamera");
  top.GetTransform().SetPositionAndRotation({0.0f, 24.0f, 0.0f}, engine::math::Euler(90.0f, 0.0f, 0.0f));
  top.AddComponent<engine::Camera>();
  top.AddComponent<Nsever>()->PlayerTransf.Reset(&hero->GetTransform());
  // The top and overview cameras start switched off, leaving the following camera on, which must
  // agree with arraypos = 0 further down.
  top.SetActive(false);
  GameObject& overview = world.CreateGameObject("OverviewCamera");
  overview.GetTransform().SetPosition({24.0f, 18.0f, -26.0f});
  overview.GetTransform().LookAt({0.0f, 0.0f, 6.0f});
  overview.AddComponent<engine::Camera>();
  overview.SetActive(false);
  GameObject& minimapCamera = world.CreateGameObject("MinimapCamera");
  minimapCamera.GetTransform().SetPosition({0.0f, 40.0f, 0.0f});
  auto* minimapTarget = minimapCamera.AddComponent<RenderTargetHolder>(256, 256);
  auto* minimapLens = minimapCamera.AddComponent<engine::Camera>();
  minimapLens->m_projection = engine::CameraProjection::Orthographic;
  minimapLens->m_orthographicSize = 18.0f;
  // The holder owns the texture; this camera and the HUD's minimap image both keep its plain
  // address. The holder must therefore stay alive as long as either of them uses it.
  minimapLens->m_targetTexture = &minimapTarget->Target();
  minimapCamera.AddComponent<minimap>()->PlayerTransf.Reset(&hero->GetTransform());

  // The interface: the full HUD and a minimal one, cycled by the manager.
  GameObject& logic = world.CreateGameObject("GameLogic");
  auto* manager = logic.AddComponent<EnterExitMG>();
  GameObject& hud = MakeCanvas(world, "HUD");
  GameObject& hudMinimal = MakeCanvas(world, "HUDMinimal");
  // Agrees with m_CurrentActiveObject = 0, which names the full HUD as the one showing.
  hudMinimal.SetActive(false);
  const char* help = "WASD / left stick walk, Shift runs, C camera, Tab interface, 1 2 3 teleport, Esc pause";
  MakeText(hud, "Help", help, {{0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f, 20.0f}, {1500.0f, 40.0f}}, 26.0f, kTitleColor,
           false);
  MakeText(hudMinimal, "Help", help, {{0.0f, 0.0f}, {0.0f, 0.0f}, {24.0f, 20.0f}, {1500.0f, 40.0f}}, 26.0f, kTitleColor,
           false);
  // Capturing by reference is fine for this helper, as it is used just inside this function. The
  // actions passed to it outlive the function and so capture manager by value. Columns are 190
  // apart for buttons 175 wide: column 0 starts at 24, column 5 at 974.
  auto button = [&](GameObject& parent, const char* name, const char* label, int column, std::function<void()> action) {
    const UiRect rect{
        {0.0f, 1.0f}, {0.0f, 1.0f}, {24.0f + 190.0f * static_cast<float>(column), -24.0f}, {175.0f, 60.0f}};
    return MakeButton(parent, name, label, rect, click, std::move(action));
  };
  button(hud, "CameraButton", "Camera", 0, [manager] { manager->ChangeCam(); });
  button(hud, "CanvasButton", "Interface", 1, [manager] { manager->NextCamera(); });
  button(hud, "HideButton", "Hide / show", 2, [manager] { manager->showhidepanel(); });
  button(hud, "City1", "City 1", 3, [manager] { manager->City1(); });
  button(hud, "City2", "City 2", 4, [manager] { manager->City2(); });
  button(hud, "City3", "City 3", 5, [manager] { manager->City3(); });
  // The minimal HUD needs its own switch button; otherwise the full one could be brought back only
  // from the keyboard or controller.
  button(hudMinimal, "CanvasButton", "Interface", 0, [manager] { manager->NextCamera(); });
  GameObject& minimapView = world.CreateGameObject("Minimap", &hud.GetTransform());
  auto* minimapImage = minimapView.AddComponent<engine::Image>();
  minimapImage->m_rect = {{1.0f, 0.0f}, {1.0f, 0.0f}, {-24.0f, 24.0f}, {300.0f, 300.0f}};
  minimapImage->m_renderTexture = &minimapTarget->Target();
  GameObject& promptObject = world.CreateGameObject("EnterPrompt", &hud.GetTransform());
  auto* prompt = promptObject.AddComponent<engine::Image>();
  prompt->m_rect = {{0.5f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {520.0f, 70.0f}};
  prompt->m_color = {0.10f, 0.12f, 0.16f, 0.85f};
  // Hidden until the enter zone, which receives this image as its Enterpoint, shows it. The label
  // starts disabled as well, so the two agree from the first frame.
  prompt->SetEnabled(false);
  engine::Text* promptText =
      MakeText(promptObject, "EnterPromptText", "You are in the square",
               {{0.5f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {520.0f, 70.0f}}, 32.0f, {1.0f, 0.95f, 0.6f, 1.0f});
  promptText->SetEnabled(false);
  logic.AddComponent<PromptLabel>(prompt, promptText);

  // An enter zone on the square between the houses, with a marker on the ground.
  GameObject& marker =
      Box(world, "ZoneMarker", {0.0f, 0.02f, 2.0f}, {3.0f, 0.04f, 3.0f}, {0.95f, 0.85f, 0.30f, 1.0f}, false);
  GameObject& zone = world.CreateGameObject("EnterZone");
  zone.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
  auto* zoneVolume = zone.AddComponent<engine::BoxCollider>();
  zoneVolume->SetSize({3.0f, 2.0f, 3.0f});
  // Raised by half the height of 2, so the zone spans y 0 to 2 over the same 3 by 3 square as the
  // marker.
  zoneVolume->SetCenter({0.0f, 1.0f, 0.0f});
  zoneVolume->SetIsTrigger(true);
  auto* enterPoint = zone.AddComponent<EnterexitPoint>();
  enterPoint->Enterpoint.Reset(prompt);
  enterPoint->exitpoint.Reset(&marker);

  // The order is the cycling order, and entry 0 has to be the camera left active above.
  manager->cams = {&follow, &top, &overview};
  manager->arraypos = 0;
  // Character and character are two separate handles that differ in case alone; both have to point
  // at the hero.
  manager->Character.Reset(hero);
  manager->character.Reset(hero);
  manager->ExitPoint.Reset(exitPoint);
  manager->Teleport.Reset(teleport);
  manager->VehicleSwamp.Reset(swamp);
  manager->canvas = {&hud, &hudMinimal};
  manager->m_CurrentActiveObject = 0;
  logic.AddComponent<GameKeys>(manager);

  // The pause menu (Escape), drawn over everything.
  GameObject& pauseCanvas = MakeCanvas(world, "PauseCanvas", 10);
  GameObject& shade = world.CreateGameObject("Shade", &pauseCanvas.GetTransform());
  auto* shadeImage = shade.AddComponent<engine::Image>();
  shadeImage->m_rect = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 2000.0f}};
  shadeImage->m_color = {0.0f, 0.0f, 0.0f, 0.45f};
  MakeText(pauseCanvas, "Title", "Paused", {{0.5f, 0.25f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 110.0f}}, 80.0f,
           {1.0f, 1.0f, 1.0f, 1.0f});
  GameObject& pauseObject = world.CreateGameObject("PauseMenu");
  // The component sits on its own object and not on the pause canvas: that canvas is inactive
  // during play, and an Update on it would not run to notice Escape.
  auto* pause = pauseObject.AddComponent<pause_menu>();
  auto* state = pauseObject.AddComponent<LoadSceneID::StateManager>();
  pause->pauseMenuUI.Reset(&pauseCanvas);
  MakeButton(pauseCanvas, "Resume", "Resume", MenuRow(0), click, [pause] { pause->Resume(); });
  // Leaves the scene while the pause flag is still set; the sceneLoaded listener in
  // RegisterGameScenes clears it and restores the time scale in the new world.
  MakeButton(pauseCanvas, "MainMenuButton", "Main menu", MenuRow(1), click, [state] { state->GoToMainMenu(); });
  MakeButton(pauseCanvas, "QuitButton", "Quit", MenuRow(2), click, [pause] { pause->QuitGame(); });
  // Matches GameIsPaused being false when the scene starts; Pause() is what brings the canvas up.
  pauseCanvas.SetActive(false);
}

}  // namespace

GameSceneIndices RegisterGameScenes(engine::SceneManager& scenes, GameSceneOptions options) {
  // The builders run after this function has returned, and again on each load of their scene, so
  // they share ownership of one copy of the options.
  auto shared = std::make_shared<GameSceneOptions>(std::move(options));
  GameSceneIndices indices;
  indices.start = scenes.AddScene(kStartSceneName, [shared](World& world) { BuildStart(world, *shared); });
  indices.mainMenu = scenes.AddScene("MainMenu", [shared](World& world) { BuildMenu(world, *shared, false); });
  // The lobby's builder needs this index before the game scene exists, so it is computed: menu 1,
  // lobby 2, game 3. Registering another scene between the menu and the game would make the lobby
  // load the wrong one.
  const int gameIndex = indices.mainMenu + 2;
  indices.loadlobby = scenes.AddScene("Loadlobby", [gameIndex](World& world) { BuildLobby(world, gameIndex); });
  // The order of the steps matters: BuildPlayer searches for the teleport points that BuildProps
  // creates.
  indices.game = scenes.AddScene(
      kGameSceneName,
      std::vector<engine::SceneBuilder>{[](World& world) { BuildCity(world); }, [](World& world) { BuildProps(world); },
                                        [shared](World& world) { BuildPlayer(world, *shared); }});
  indices.settings = scenes.AddScene("settings", [shared](World& world) { BuildSettings(world, *shared); });
  indices.mainMenuScene = scenes.AddScene("MainMenuScene", [shared](World& world) { BuildMenu(world, *shared, true); });
  // Capturing the manager by reference holds because the listener is stored in that same manager.
  // The world is fetched when the event fires, since it differs from scene to scene and may be
  // null.
  scenes.sceneLoaded.AddListener([&scenes](const engine::Scene&) {
    if (World* world = scenes.ActiveWorld()) pause_menu::ClearPauseForNewScene(*world);
  });
  return indices;
}

}  // namespace game
