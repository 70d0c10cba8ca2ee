#pragma once
// The test-mode advertisement provider: no network, placeholder advertisements drawn in the window
// (a labelled banner strip, a full-screen panel with a countdown), and listener calls after delays
// like a real service's, counted in the frame time given to Update (so a run is deterministic).
//
// Behaviour:
//  - Initialize: after initializeDelay, complete; failed (InvalidArgument) for an empty or
//    non-numeric game id, or when test mode is off (this provider serves test advertisements only).
//  - Load / LoadBanner: after loadDelay, loaded; failed at once (next Update) with NotInitialized
//    before a successful initialisation, with InvalidArgument for a placement that is not
//    configured, with NoFill (after loadDelay) for a placement set by SetNoFill.
//  - Show: ShowFailure NotReady when the placement is not loaded, AlreadyShowing while another
//    full-screen advertisement shows; otherwise ShowStart after showStartDelay, then ShowComplete
//    (Completed) after the placement's duration, or Skipped when SkipFullScreen is called. A show
//    uses up the load. ClickFullScreen (or a click on the placeholder) reports ShowClick.
//  - ShowBanner shows the loaded banner at the set position (showCallback after showStartDelay);
//    HideBanner hides it (hideCallback).

#include <set>
#include <string>
#include <vector>

#include "engine/app/ads/ad_service.h"

namespace engine {

class TestAdService final : public IAdService {
 public:
  struct Delays {
    float initialize = 0.5f;  // seconds
    float load = 1.2f;
    float showStart = 0.1f;
    float interstitial = 3.0f;  // full-screen advertisement on screen
    float rewarded = 5.0f;
  };

  TestAdService();

  void Initialize(const std::string& gameId, bool testMode, IAdInitializationListener* listener) override;
  bool IsInitialized() const override { return m_initialized; }
  bool IsTestMode() const override { return m_testMode; }
  void SetBannerPosition(BannerPosition position) override { m_bannerPosition = position; }
  void LoadBanner(const std::string& placementId, BannerLoadOptions options) override;
  void ShowBanner(const std::string& placementId, BannerShowOptions options) override;
  void HideBanner() override;
  void Load(const std::string& placementId, IAdLoadListener* listener) override;
  void Show(const std::string& placementId, IAdShowListener* listener) override;
  void Update(float unscaledDeltaTime) override;
  void DrawOverlay(float screenWidth, float screenHeight) override;

  // Configuration for tests and demos.
  Delays delays;
  // Placements this provider serves (the six placements of the game by default). Ids containing
  // "Rewarded" show for delays.rewarded, others for delays.interstitial.
  std::set<std::string> placements;
  void SetNoFill(const std::string& placementId, bool noFill = true);

  // What is on screen.
  BannerPosition GetBannerPosition() const { return m_bannerPosition; }
  bool BannerVisible() const { return m_bannerVisible; }
  const std::string& BannerPlacement() const { return m_bannerPlacement; }
  // The full-screen placement showing, empty when none.
  const std::string& ShowingPlacement() const { return m_showing; }
  bool IsLoaded(const std::string& placementId) const { return m_loaded.count(placementId) > 0; }
  // Input on the full-screen placeholder.
  void ClickFullScreen();
  void SkipFullScreen();
  // Seconds of frame time given to Update so far.
  double Clock() const { return m_clock; }

 private:
  struct Pending {
    double due = 0.0;
    uint64_t order = 0;  // ties keep request order
    std::function<void()> call;
  };

  void After(float seconds, std::function<void()> call);
  template <class L, class F> void Notify(float seconds, L* listener, F&& call);
  bool ServesPlacement(const std::string& placementId) const { return placements.count(placementId) > 0; }
  void FinishShow(AdShowCompletionState state);

  std::vector<Pending> m_pending;
  uint64_t m_order = 0;
  double m_clock = 0.0;
  bool m_initialized = false;
  bool m_initializing = false;
  bool m_testMode = false;
  BannerPosition m_bannerPosition = BannerPosition::BottomCenter;
  std::set<std::string> m_loaded;
  std::set<std::string> m_noFill;
  std::string m_bannerLoaded;
  std::string m_bannerPlacement;
  bool m_bannerVisible = false;
  BannerShowOptions m_bannerShow;
  std::string m_showing;
  bool m_showStarted = false;
  double m_showEnds = 0.0;
  IAdShowListener* m_showListener = nullptr;
  std::weak_ptr<bool> m_showListenerAlive;
};

}  // namespace engine
