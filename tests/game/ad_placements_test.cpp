// The advertisement placements over the test-mode provider: their log lines, the rewarded button's
// interactability over its load / show cycle, platform ids, and callbacks after destruction.

#include "game/ads/ad_placements.h"

#include "engine/core/game_object.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::LogLevel;

// Puts the ad components into a real engine world and checks them through the info log and the
// state of the test service `ads`. Nothing moves on its own: the world and the service advance
// only when a test steps them, so each wait is built from the service's own `delays` plus a small
// margin. Most tests first bring the service up and clear the log, which lets them compare the
// complete list of lines afterwards. The platform override and the choice of service are global
// state, so they must be set before the component that reads them is added or called.
class AdPlacementsTest : public GameTest::GameEnvironment {
 protected:
  void SetUp() override {
    GameEnvironment::SetUp();
    world = std::make_unique<engine::World>();
  }
  // The world goes first, so components are destroyed while the base environment is still set up.
  void TearDown() override {
    world.reset();
    GameEnvironment::TearDown();
  }
  // Rounds to the nearest whole frame: 0.6 s gives 36.5, cut to 36 frames. Without the half, a
  // product landing just under a whole number would lose a frame. The world ticks before the
  // service, so a request made by a component is already waiting when the service updates in that
  // same frame.
  void Seconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
      world->Tick(GameTest::kFrame);
      ads.Update(GameTest::kFrame);
    }
  }
  // The service initialised, as the start scene leaves it.
  void Initialise() {
    world->CreateGameObject("Ads").AddComponent<game::AdsInitializer>();
    Seconds(0.6f);
    // Drops the initialisation lines so that tests can compare the log from empty.
    log.Clear();
  }
  std::vector<std::string> Info() const { return log.Texts(LogLevel::Info); }

  std::unique_ptr<engine::World> world;
};

TEST_F(AdPlacementsTest, InitialiserUsesThePlatformsGameIdAndLogsTheResult) {
  auto* init = world->CreateGameObject("Ads").AddComponent<game::AdsInitializer>();
  EXPECT_EQ(init->gameID, game::GameConfig::Current().androidGameID);
  EXPECT_TRUE(init->testMode);
  Seconds(0.6f);
  EXPECT_EQ(Info(), std::vector<std::string>{game::AdsInitializer::kCompleteLine});

  // A game id the service refuses.
  engine::TestAdService other;
  engine::Advertisement::SetService(&other);
  log.Clear();
  // Selects the iOS id, the only one this test spoils; the id is read when InitializeAds is
  // called.
  engine::Application::SetPlatformOverride(engine::RuntimePlatform::IPhonePlayer);
  game::AdsInitializer bad;
  bad.iOSGameID = "not-a-number";
  bad.InitializeAds();
  EXPECT_EQ(bad.gameID, "not-a-number");
  // Seconds steps only the fixture's `ads`, so this second service has to be updated by hand.
  for (int i = 0; i < 60; ++i) other.Update(GameTest::kFrame);
  ASSERT_EQ(Info().size(), 1u);
  // A search for the last match starting at or before position 0 can only succeed at 0, so this is
  // a starts-with test. The text after the prefix is left free.
  EXPECT_EQ(Info()[0].rfind(std::string(game::AdsInitializer::kFailedPrefix) + "InvalidArgument - ", 0), 0u)
      << Info()[0];
}

TEST_F(AdPlacementsTest, BannerLoadsOneSecondAfterStartThenShows) {
  Initialise();
  // The position is assigned after AddComponent but before the first frame, early enough for the
  // component's start to pass it on to the service.
  world->CreateGameObject("Banner").AddComponent<game::BannerAds>()->bannerPosition = engine::BannerPosition::TopCenter;
  Seconds(0.05f);
  EXPECT_EQ(ads.GetBannerPosition(), engine::BannerPosition::TopCenter);
  // 3 + 54 = 57 frames have now run, just short of the 60 that make up the one second wait.
  Seconds(0.9f);
  EXPECT_TRUE(Info().empty());
  Seconds(0.2f + ads.delays.load + ads.delays.showStart);
  EXPECT_EQ(Info(), std::vector<std::string>{"Banner loaded"});
  EXPECT_TRUE(ads.BannerVisible());
  EXPECT_EQ(ads.BannerPlacement(), "Banner_Android");
}

TEST_F(AdPlacementsTest, BannerErrorLogsOnceWithoutRetry) {
  Initialise();
  // A placement the service doesn't know makes the load fail.
  ads.placements.erase("Banner_Android");
  world->CreateGameObject("Banner").AddComponent<game::BannerAds>();
  // Ten seconds leave ample room for a retry, which would show up as a second line.
  Seconds(10.0f);
  ASSERT_EQ(Info().size(), 1u);
  EXPECT_EQ(Info()[0].rfind("Banner Error: ", 0), 0u) << Info()[0];
  EXPECT_FALSE(ads.BannerVisible());
}

TEST_F(AdPlacementsTest, ABannerGoneBeforeItsLoadHearsNothing) {
  Initialise();
  engine::GameObject& object = world->CreateGameObject("Banner");
  object.AddComponent<game::BannerAds>();
  Seconds(1.1f);  // the load is in flight
  world->Destroy(&object);
  Seconds(3.0f);
  EXPECT_TRUE(Info().empty());
  EXPECT_FALSE(ads.BannerVisible());
}

TEST_F(AdPlacementsTest, InterstitialLoadsAtOnceAndAgainAfterEveryCompletedShow) {
  Initialise();
  auto* interstitial = world->CreateGameObject("Ad").AddComponent<game::InterstitialAds>();
  // No frame has run yet, so the load is requested while the component is being added.
  EXPECT_EQ(Info(), std::vector<std::string>{"Loading Ad: Interstitial_Android"});
  Seconds(ads.delays.load + 0.1f);
  interstitial->ShowAd();
  EXPECT_EQ(Info().back(), "Showing Ad: Interstitial_Android");
  EXPECT_EQ(ads.ShowingPlacement(), "Interstitial_Android");
  // Covers the whole show, from its start delay to its completion; only the completion asks for
  // the next load.
  Seconds(ads.delays.showStart + ads.delays.interstitial + 0.1f);
  EXPECT_EQ(Info(), (std::vector<std::string>{"Loading Ad: Interstitial_Android", "Showing Ad: Interstitial_Android",
                                              "Loading Ad: Interstitial_Android"}));
  Seconds(ads.delays.load + 0.1f);
  EXPECT_TRUE(ads.IsLoaded("Interstitial_Android"));
}

TEST_F(AdPlacementsTest, RewardedButtonIsLiveOnlyBetweenItsLoadAndThePress) {
  Initialise();
  engine::GameObject& buttonObject = world->CreateGameObject("RewardedButton");
  auto* button = buttonObject.AddComponent<engine::Button>();
  engine::GameObject& object = world->CreateGameObject("Rewarded");
  // The object is off while the component is added, so the button can be wired before the
  // component wakes. Switching the object on then disables the button at once, before any frame.
  object.SetActive(false);
  auto* rewarded = object.AddComponent<game::RewardedAds>();
  rewarded->buttonShowAd.Reset(button);
  object.SetActive(true);
  EXPECT_FALSE(button->m_interactable);

  Seconds(0.05f);  // started: loading
  EXPECT_EQ(Info(), std::vector<std::string>{"Loading Ad: Rewarded_Android"});
  // Another placement's load leaves the button off.
  rewarded->OnAdLoaded("Other");
  // The line is logged for any id, but only the component's own id enables the button.
  EXPECT_EQ(Info().back(), "Ad Loaded: Other");
  EXPECT_FALSE(button->m_interactable);
  EXPECT_FALSE(button->Click());

  Seconds(ads.delays.load + 0.1f);
  EXPECT_EQ(Info().back(), "Ad Loaded: Rewarded_Android");
  EXPECT_TRUE(button->m_interactable);

  EXPECT_TRUE(button->Click());
  // The button goes off within the click itself, so a second press can't ask for another show.
  EXPECT_FALSE(button->m_interactable);
  EXPECT_EQ(ads.ShowingPlacement(), "Rewarded_Android");
  Seconds(ads.delays.showStart + ads.delays.rewarded + 0.1f);
  EXPECT_EQ(Info().back(), game::RewardedAds::kCompletedLine);
  EXPECT_FALSE(button->m_interactable) << "nothing reloads after a show";
}

TEST_F(AdPlacementsTest, RewardedErrorsNameTheKindAndTheMessage) {
  Initialise();
  ads.SetNoFill("Rewarded_Android");
  auto* rewarded = world->CreateGameObject("Rewarded").AddComponent<game::RewardedAds>();
  Seconds(ads.delays.load + 0.2f);
  // The loading line comes first and the error second. The component has no button here and still
  // reports both.
  ASSERT_EQ(Info().size(), 2u);
  EXPECT_EQ(Info()[1].rfind("Error loading Ad Unit Rewarded_Android: NoFill - ", 0), 0u) << Info()[1];
  rewarded->ShowAd();  // not loaded: the service reports a show failure
  Seconds(0.1f);
  EXPECT_EQ(Info().back().rfind("Error showing Ad Unit Rewarded_Android: NotReady - ", 0), 0u) << Info().back();
}

TEST_F(AdPlacementsTest, DestroyedRewardedLeavesNoListenerOnItsButton) {
  Initialise();
  auto* button = world->CreateGameObject("RewardedButton").AddComponent<engine::Button>();
  engine::GameObject& object = world->CreateGameObject("Rewarded");
  object.SetActive(false);
  object.AddComponent<game::RewardedAds>()->buttonShowAd.Reset(button);
  object.SetActive(true);
  Seconds(ads.delays.load + 0.2f);
  // Fatal on purpose: a button that is off refuses clicks, and the check below would then prove
  // nothing about the listener.
  ASSERT_TRUE(button->m_interactable);
  world->DestroyImmediate(&object);
  EXPECT_TRUE(button->Click());
  // The click was accepted but no show began, so the destroyed component's listener is gone.
  EXPECT_EQ(ads.ShowingPlacement(), "");
}

TEST_F(AdPlacementsTest, PlacementsUseTheIOSIdsOnlyOnAnIPhone) {
  struct Case {
    engine::RuntimePlatform platform;
    const char* banner;
    const char* interstitial;
    const char* rewarded;
  };
  const Case cases[] = {
      {engine::RuntimePlatform::IPhonePlayer, "Banner_iOS", "Interstitial_iOS", "Rewarded_iOS"},
      {engine::RuntimePlatform::Android, "Banner_Android", "Interstitial_Android", "Rewarded_Android"},
      {engine::RuntimePlatform::LinuxPlayer, "Banner_Android", "Interstitial_Android", "Rewarded_Android"},
      {engine::RuntimePlatform::OSXPlayer, "Banner_Android", "Interstitial_Android", "Rewarded_Android"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::RuntimePlatformName(c.platform));
    // Must come before the components are added, because the ids are checked right after
    // AddComponent with no frame in between.
    engine::Application::SetPlatformOverride(c.platform);
    engine::GameObject& object = world->CreateGameObject("Ads");
    EXPECT_EQ(object.AddComponent<game::BannerAds>()->adId, c.banner);
    EXPECT_EQ(object.AddComponent<game::InterstitialAds>()->adID, c.interstitial);
    EXPECT_EQ(object.AddComponent<game::RewardedAds>()->adID, c.rewarded);
    EXPECT_EQ(object.AddComponent<game::AdsInitializer>()->gameID, c.platform == engine::RuntimePlatform::IPhonePlayer
                                                                       ? game::GameConfig::Current().iOSGameID
                                                                       : game::GameConfig::Current().androidGameID);
    world->DestroyImmediate(&object);
  }
}

TEST_F(AdPlacementsTest, TheMenuOffersTheRewardedAdOnceItHasLoaded) {
  engine::SceneManager scenes;
  game::RegisterGameScenes(scenes);
  // The scene manager runs its own worlds. Seconds would tick the fixture's world, which is null
  // from here on, hence the local `frames`.
  world.reset();
  scenes.LoadScene(game::kStartSceneName);
  auto frames = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      scenes.Tick(GameTest::kFrame);
      ads.Update(GameTest::kFrame);
    }
  };
  frames(1.0f);
  EXPECT_TRUE(ads.IsInitialized());
  scenes.LoadScene("MainMenu");
  auto* rewarded = scenes.ActiveWorld()->Find("RewardedAd")->GetComponent<engine::Button>();
  EXPECT_FALSE(rewarded->m_interactable);
  frames(ads.delays.load + 0.2f);
  EXPECT_TRUE(rewarded->m_interactable);
  // The banner waits a second before it requests its load, so this covers that wait, the load and
  // the start of the show.
  frames(1.0f + ads.delays.load + 0.3f);
  EXPECT_TRUE(ads.BannerVisible());
}

}  // namespace
