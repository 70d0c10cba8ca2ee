#pragma once
// Advertisement placements: the service's initialisation, a banner, an interstitial kept loaded and
// shown on request, and a rewarded advertisement offered through a button. Each placement has an
// Android and an iOS identifier and uses the iOS one on an iPhone player. Results are single info
// lines in the log. The service is engine::Advertisement::Service() (the test-mode provider unless
// another one was set).

#include <memory>
#include <string>

#include "engine/app/ads/ad_service.h"
#include "engine/app/ui/widgets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

// True when the application runs on an iPhone player (the placements then use their iOS ids).
bool UsesIOSPlacements();

class AdsInitializer : public engine::Component, public engine::IAdInitializationListener {
 public:
  // Deployment values (GameConfig) copied in when the component is made.
  AdsInitializer();

  std::string androidGameID;
  std::string iOSGameID;
  bool testMode = true;
  std::string gameID;

  void Awake() override { InitializeAds(); }
  void InitializeAds();

  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::AdInitializationError error, const std::string& message) override;

  static constexpr const char* kCompleteLine = "Advertisement initialization complete.";
  static constexpr const char* kFailedPrefix = "Advertisement initialization failed: ";
};

class BannerAds : public engine::Component {
 public:
  engine::BannerPosition bannerPosition = engine::BannerPosition::BottomCenter;
  std::string androidID = "Banner_Android";
  std::string iOSID = "Banner_iOS";
  std::string adId;

  static constexpr float kLoadDelaySeconds = 1.0f;

  void Awake() override;
  void Start() override;
  void LoadBanner();
  void ShowBannerAd();

 private:
  void OnBannerLoaded();
  void OnBannerError(const std::string& message);
  // The banner callbacks hold this token, not the component: a callback arriving after the
  // component is gone does nothing.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

 public:
  ~BannerAds() override { *m_alive = false; }
};

class InterstitialAds : public engine::Component, public engine::IAdLoadListener, public engine::IAdShowListener {
 public:
  std::string androidAdID = "Interstitial_Android";
  std::string iOSAdID = "Interstitial_iOS";
  std::string adID;

  void Awake() override;
  void LoadAd();
  void ShowAd();

  void OnAdLoaded(const std::string&) override {}
  void OnAdFailedToLoad(const std::string&, engine::AdLoadError, const std::string&) override {}
  void OnAdShowFailure(const std::string&, engine::AdShowError, const std::string&) override {}
  void OnAdShowStart(const std::string&) override {}
  void OnAdShowClick(const std::string&) override {}
  void OnAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) override;
};

class RewardedAds : public engine::Component, public engine::IAdLoadListener, public engine::IAdShowListener {
 public:
  engine::Handle<engine::Button> buttonShowAd;
  std::string androidAdID = "Rewarded_Android";
  std::string iOSAdID = "Rewarded_iOS";
  std::string adID;

  void Awake() override;
  void Start() override { LoadAd(); }
  void OnDestroy() override;
  void LoadAd();
  void ShowAd();

  void OnAdLoaded(const std::string& placementId) override;
  void OnAdFailedToLoad(const std::string& placementId, engine::AdLoadError error, const std::string& message) override;
  void OnAdShowFailure(const std::string& placementId, engine::AdShowError error, const std::string& message) override;
  void OnAdShowStart(const std::string&) override {}
  void OnAdShowClick(const std::string&) override {}
  void OnAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) override;

  static constexpr const char* kCompletedLine = "Rewarded Ad Completed";
};

// A placeholder component without behaviour.
class TimerAd : public engine::Component {
 public:
  void Start() override {}
  void Update() override {}
};

}  // namespace game
