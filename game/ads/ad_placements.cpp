/*
 * Drives the advertisement service from scene components: one initialises it, and the banner,
 * interstitial and rewarded components each pick their platform's id in Awake and pass it to the
 * later load and show calls. Awake has to run first, as the id is an empty string until then.
 * Results come back through listener methods or, for the banner, through callbacks. The banner
 * shows itself once loaded, the interstitial loads again after a completed show, and the rewarded
 * one opens its button when its own id is loaded.
 */
#include "game/ads/ad_placements.h"

#include "engine/app/application/application.h"
#include "engine/core/log.h"
#include "game/flow/game_config.h"

namespace game {

bool UsesIOSPlacements() { return engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer; }

// --- AdsInitializer ----------------------------------------------------------------------------

AdsInitializer::AdsInitializer()
    : androidGameID(GameConfig::Current().androidGameID),
      iOSGameID(GameConfig::Current().iOSGameID),
      testMode(GameConfig::Current().testMode) {}

void AdsInitializer::InitializeAds() {
  // Both ids were copied from GameConfig by the constructor, so a GameConfig::Set made after the
  // component exists does not reach this call.
  gameID = UsesIOSPlacements() ? iOSGameID : androidGameID;
  engine::Advertisement::Service().Initialize(gameID, testMode, this);
}

void AdsInitializer::OnInitializationComplete() { engine::Log::Info(kCompleteLine); }

void AdsInitializer::OnInitializationFailed(engine::AdInitializationError error, const std::string& message) {
  engine::Log::Info(std::string(kFailedPrefix) + engine::ToString(error) + " - " + message);
}

// --- BannerAds ---------------------------------------------------------------------------------

void BannerAds::Awake() { adId = UsesIOSPlacements() ? iOSID : androidID; }

void BannerAds::Start() {
  engine::Advertisement::Service().SetBannerPosition(bannerPosition);
  StartRoutine([this]() -> engine::Routine {
    co_await engine::WaitForSeconds{kLoadDelaySeconds};
    LoadBanner();
  });
}

void BannerAds::LoadBanner() {
  // The callbacks capture a raw this, so they test the token before using it. The weak pointer
  // does not keep the token alive: once the component is destroyed it has expired, and while the
  // destructor is finishing the token already reads false.
  std::weak_ptr<bool> alive = m_alive;
  engine::BannerLoadOptions options;
  options.loadCallback = [this, alive] {
    if (!alive.expired() && *alive.lock()) OnBannerLoaded();
  };
  options.errorCallback = [this, alive](const std::string& message) {
    if (!alive.expired() && *alive.lock()) OnBannerError(message);
  };
  engine::Advertisement::Service().LoadBanner(adId, std::move(options));
}

void BannerAds::ShowBannerAd() {
  engine::BannerShowOptions options;
  options.clickCallback = [] {};
  options.hideCallback = [] {};
  options.showCallback = [] {};
  engine::Advertisement::Service().ShowBanner(adId, std::move(options));
}

void BannerAds::OnBannerLoaded() {
  engine::Log::Info("Banner loaded");
  ShowBannerAd();
}

void BannerAds::OnBannerError(const std::string& message) { engine::Log::Info("Banner Error: " + message); }

// --- InterstitialAds ---------------------------------------------------------------------------

void InterstitialAds::Awake() {
  adID = UsesIOSPlacements() ? iOSAdID : androidAdID;
  LoadAd();
}

void InterstitialAds::LoadAd() {
  engine::Log::Info("Loading Ad: " + adID);
  engine::Advertisement::Service().Load(adID, this);
}

void InterstitialAds::ShowAd() {
  engine::Log::Info("Showing Ad: " + adID);
  engine::Advertisement::Service().Show(adID, this);
}

// Loads again whatever the completion state was, so that the next ShowAd has an advertisement
// ready.
void InterstitialAds::OnAdShowComplete(const std::string&, engine::AdShowCompletionState) { LoadAd(); }

// --- RewardedAds -------------------------------------------------------------------------------

void RewardedAds::Awake() {
  adID = UsesIOSPlacements() ? iOSAdID : androidAdID;
  // The button stays disabled until OnAdLoaded enables it, so a click cannot ask for an
  // advertisement that has not loaded.
  if (engine::Button* button = buttonShowAd.Get()) button->m_interactable = false;
}

void RewardedAds::OnDestroy() {
  // The click listener captures this, and the button is a separate object that may outlive the
  // component. The call clears the whole list, including listeners added elsewhere.
  if (engine::Button* button = buttonShowAd.Get()) button->RemoveAllListeners();
}

void RewardedAds::LoadAd() {
  engine::Log::Info("Loading Ad: " + adID);
  engine::Advertisement::Service().Load(adID, this);
}

void RewardedAds::ShowAd() {
  // Disabled before the request, so a second click cannot show the same advertisement again.
  if (engine::Button* button = buttonShowAd.Get()) button->m_interactable = false;
  engine::Advertisement::Service().Show(adID, this);
}

void RewardedAds::OnAdLoaded(const std::string& placementId) {
  engine::Log::Info("Ad Loaded: " + placementId);
  if (placementId != adID) return;
  if (engine::Button* button = buttonShowAd.Get()) {
    button->AddClickListener([this] { ShowAd(); });
    button->m_interactable = true;
  }
}

void RewardedAds::OnAdFailedToLoad(const std::string&, engine::AdLoadError error, const std::string& message) {
  engine::Log::Info("Error loading Ad Unit " + adID + ": " + engine::ToString(error) + " - " + message);
}

void RewardedAds::OnAdShowFailure(const std::string&, engine::AdShowError error, const std::string& message) {
  engine::Log::Info("Error showing Ad Unit " + adID + ": " + engine::ToString(error) + " - " + message);
}

void RewardedAds::OnAdShowComplete(const std::string& placementId, engine::AdShowCompletionState state) {
  if (placementId == adID && state == engine::AdShowCompletionState::Completed) engine::Log::Info(kCompletedLine);
}

}  // namespace game
