// The test-mode advertisement provider: listener calls, their order and delays in frame time,
// errors with printable names, listeners that die before their call.

#include <memory>

#include <gtest/gtest.h>

#include "engine/app/ads/test_ad_service.h"

namespace {

// Records every listener call as a line.
struct Recorder final : engine::IAdInitializationListener, engine::IAdLoadListener, engine::IAdShowListener {
  // Held by reference, so the log outlives the recorder: a test can destroy a Recorder and still
  // read what it wrote. Two recorders and the banner lambdas can also append to one vector, which
  // keeps their calls in a single order.
  std::vector<std::string>& lines;
  explicit Recorder(std::vector<std::string>& out) : lines(out) {}
  void OnInitializationComplete() override { lines.push_back("init complete"); }
  void OnInitializationFailed(engine::AdInitializationError e, const std::string& m) override {
    // The explicit std::string is needed because ToString returns a C string, and two C strings
    // can't be joined with +.
    lines.push_back(std::string("init failed ") + engine::ToString(e) + " - " + m);
  }
  void OnAdLoaded(const std::string& p) override { lines.push_back("loaded " + p); }
  void OnAdFailedToLoad(const std::string& p, engine::AdLoadError e, const std::string& m) override {
    lines.push_back("load failed " + p + ": " + engine::ToString(e) + " - " + m);
  }
  void OnAdShowFailure(const std::string& p, engine::AdShowError e, const std::string& m) override {
    lines.push_back("show failed " + p + ": " + engine::ToString(e) + " - " + m);
  }
  void OnAdShowStart(const std::string& p) override { lines.push_back("show start " + p); }
  void OnAdShowClick(const std::string& p) override { lines.push_back("click " + p); }
  void OnAdShowComplete(const std::string& p, engine::AdShowCompletionState s) override {
    lines.push_back("complete " + p + " " + engine::ToString(s));
  }
};

// Member order matters: recorder binds to lines, so lines must be declared first. Destruction runs
// in reverse, so the recorder is gone before the vector it writes to, and the service goes last.
class AdsTest : public ::testing::Test {
 protected:
  // Runs `seconds` of 1/60 s frames.
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a product just under a whole number doesn't
    // lose a frame: 0.45 s gives 27 frames and 0.1 s gives 6.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) ads.Update(1.0f / 60.0f);
  }
  engine::TestAdService ads;
  std::vector<std::string> lines;
  Recorder recorder{lines};
};

TEST_F(AdsTest, InitialiseLoadAndShowTakeRealisticTimes) {
  ads.Initialize("1234567", true, &recorder);
  ads.Load("Interstitial_Android", &recorder);  // queued behind the initialisation
  Run(0.45f);
  // After 27 frames nothing has been reported. The next 6 frames reach 0.55 s, so the
  // initialisation has to complete between those two points, and the queued load must still be
  // silent then.
  EXPECT_TRUE(lines.empty());
  Run(0.1f);
  EXPECT_EQ(lines, std::vector<std::string>{"init complete"});
  EXPECT_TRUE(ads.IsInitialized());
  Run(0.7f);
  EXPECT_EQ(lines.back(), "loaded Interstitial_Android");
  EXPECT_TRUE(ads.IsLoaded("Interstitial_Android"));

  ads.Show("Interstitial_Android", &recorder);
  // The placement counts as showing from the Show call itself, before a frame has run.
  EXPECT_EQ(ads.ShowingPlacement(), "Interstitial_Android");
  // These frames let the start call arrive before the click, an order the full list below checks.
  Run(0.2f);
  ads.ClickFullScreen();
  Run(2.0f);
  EXPECT_EQ(lines.back(), "click Interstitial_Android");
  Run(1.0f);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"init complete", "loaded Interstitial_Android", "show start Interstitial_Android",
                                      "click Interstitial_Android", "complete Interstitial_Android Completed"}));
  EXPECT_TRUE(ads.ShowingPlacement().empty());
  EXPECT_FALSE(ads.IsLoaded("Interstitial_Android"));  // a show uses the load up
}

TEST_F(AdsTest, FailuresCarryPrintableErrorKinds) {
  // With no Initialize call made yet, the load fails with NotInitialized. In the first test the
  // same kind of call, made after Initialize, waits for it instead.
  ads.Load("Rewarded_Android", &recorder);  // before initialising
  ads.Update(0.0f);
  // The letter in the id makes this call fail, and the next one fails because test mode is off.
  // Neither failure blocks the valid call that follows them.
  ads.Initialize("12a4567", true, &recorder);
  ads.Initialize("1234567", false, &recorder);
  Run(0.6f);
  ads.Initialize("1234567", true, &recorder);
  Run(0.6f);
  ads.Load("Rewarded_Nowhere", &recorder);
  // Makes a configured placement come back empty, which is a different error from the unknown
  // placement above.
  ads.SetNoFill("Rewarded_iOS");
  ads.Load("Rewarded_iOS", &recorder);
  ads.Show("Rewarded_Android", &recorder);  // never loaded
  Run(1.3f);
  // Comparing the whole list checks order and count as well as text. The NoFill line comes last
  // although that load was requested before the show: an unknown or unready placement is reported
  // sooner than the result of a real load.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "load failed Rewarded_Android: NotInitialized - The advertisement service is not initialised.",
                "init failed InvalidArgument - The game id must be a string of digits.",
                "init failed InvalidArgument - This provider serves test advertisements only; initialise it "
                "in test mode.",
                "init complete",
                "load failed Rewarded_Nowhere: InvalidArgument - Placement 'Rewarded_Nowhere' is not configured.",
                "show failed Rewarded_Android: NotReady - Placement 'Rewarded_Android' is not ready.",
                "load failed Rewarded_iOS: NoFill - No advertisement is available for 'Rewarded_iOS'.",
            }));
}

TEST_F(AdsTest, RewardedShowsLongerAndCanBeSkipped) {
  // A null listener is accepted, and the initialisation then adds no line to the log.
  ads.Initialize("1234567", true, nullptr);
  ads.Load("Rewarded_Android", &recorder);
  ads.Load("Interstitial_iOS", &recorder);
  Run(1.8f);
  ads.Show("Rewarded_Android", &recorder);
  // The refusal must not use up this placement's load, because the same placement is shown further
  // down without being loaded again.
  ads.Show("Interstitial_iOS", &recorder);  // one full-screen advertisement at a time
  Run(4.0f);
  // Still running after 4 s, when an interstitial would have ended (3.2 s at the latest).
  // Completion is due by 5.2 s. The refusal was logged before this start line.
  EXPECT_EQ(lines.back(), "show start Rewarded_Android");
  Run(1.2f);
  EXPECT_EQ(lines.back(), "complete Rewarded_Android Completed");
  ads.Show("Interstitial_iOS", &recorder);
  Run(0.2f);
  // No frame runs between the skip and the check, so the Skipped completion has to be delivered
  // from inside this call.
  ads.SkipFullScreen();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "loaded Rewarded_Android", "loaded Interstitial_iOS",
                       "show failed Interstitial_iOS: AlreadyShowing - Another advertisement is showing.",
                       "show start Rewarded_Android", "complete Rewarded_Android Completed",
                       "show start Interstitial_iOS", "complete Interstitial_iOS Skipped"}));
}

TEST_F(AdsTest, BannerLoadsShowsAtItsPositionAndHides) {
  ads.Initialize("1234567", true, nullptr);
  Run(0.6f);
  // Set before the banner is loaded, and expected to be unchanged once it is shown.
  ads.SetBannerPosition(engine::BannerPosition::TopCenter);
  ads.LoadBanner("Banner_Android", {[&] { lines.push_back("banner loaded"); },
                                    [&](const std::string& m) { lines.push_back("banner error " + m); }});
  Run(1.0f);
  // A banner load is still pending after 1.0 s and must be finished by 1.3 s.
  EXPECT_TRUE(lines.empty());
  Run(0.3f);
  EXPECT_EQ(lines, std::vector<std::string>{"banner loaded"});
  // The second callback runs on hiding and the third on showing, as the order of the logged lines
  // confirms. The first is left null, which must be harmless here.
  ads.ShowBanner("Banner_Android", {nullptr, [&] { lines.push_back("hidden"); }, [&] { lines.push_back("shown"); }});
  // Visible at once, without waiting for a frame.
  EXPECT_TRUE(ads.BannerVisible());
  EXPECT_EQ(ads.GetBannerPosition(), engine::BannerPosition::TopCenter);
  Run(0.2f);
  ads.HideBanner();
  Run(0.1f);
  EXPECT_FALSE(ads.BannerVisible());
  ads.LoadBanner("Banner_Nowhere", {nullptr, [&](const std::string& m) { lines.push_back("banner error " + m); }});
  // A tenth of a second is enough here, since an unknown placement fails without the delay of a
  // real load.
  Run(0.1f);
  EXPECT_EQ(lines, (std::vector<std::string>{"banner loaded", "shown", "hidden",
                                             "banner error Placement 'Banner_Nowhere' is not configured."}));
}

TEST_F(AdsTest, ListenersThatDieBeforeTheirCallAreNotCalled) {
  ads.Initialize("1234567", true, nullptr);
  Run(0.6f);
  auto shortLived = std::make_unique<Recorder>(lines);
  ads.Load("Interstitial_Android", shortLived.get());
  // The listener dies with its load still pending. The load must carry on without it: no line is
  // written, yet the placement ends up loaded.
  shortLived.reset();
  Run(2.0f);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(ads.IsLoaded("Interstitial_Android"));
  auto viewer = std::make_unique<Recorder>(lines);
  ads.Show("Interstitial_Android", viewer.get());
  Run(0.2f);
  // This listener lives long enough to hear the start but not the completion. The show must still
  // run to its end and free the screen, which the empty ShowingPlacement proves.
  viewer.reset();
  Run(4.0f);
  EXPECT_EQ(lines, std::vector<std::string>{"show start Interstitial_Android"});
  EXPECT_TRUE(ads.ShowingPlacement().empty());
}

TEST(AdNamesTest, EveryValueHasAName) {
  // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare their addresses.
  EXPECT_STREQ(engine::ToString(engine::AdLoadError::Timeout), "Timeout");
  EXPECT_STREQ(engine::ToString(engine::AdShowError::VideoPlayerError), "VideoPlayerError");
  EXPECT_STREQ(engine::ToString(engine::AdInitializationError::AdBlockerDetected), "AdBlockerDetected");
  EXPECT_STREQ(engine::ToString(engine::AdShowCompletionState::Completed), "Completed");
  EXPECT_STREQ(engine::ToString(engine::BannerPosition::BottomCenter), "BottomCenter");
}

}  // namespace
