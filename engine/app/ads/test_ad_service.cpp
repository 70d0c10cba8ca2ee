/*
 * Simulates an advertisement provider with a queue of delayed calls and a clock that moves only in
 * Update. Requests check their arguments at once, then queue results through After, or through
 * Notify when a listener should hear them; Update runs what has come due. A full-screen show also
 * has its own state: Show fills it, a queued call marks the start, and FinishShow clears it on
 * timeout or skip. DrawOverlay paints from that state and needs an active ImGui frame.
 */
#include "engine/app/ads/test_ad_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <imgui.h>

namespace engine {

TestAdService::TestAdService()
    : placements{"Banner_Android",   "Banner_iOS",       "Interstitial_Android",
                 "Interstitial_iOS", "Rewarded_Android", "Rewarded_iOS"} {}

// Read when a load is requested, so a change affects neither loads in flight nor placements
// already loaded.
void TestAdService::SetNoFill(const std::string& placementId, bool noFill) {
  if (noFill)
    m_noFill.insert(placementId);
  else
    m_noFill.erase(placementId);
}

// Even a zero delay waits for an Update, so a queued callback never runs inside the request that
// caused it. Negative delays count as zero.
void TestAdService::After(float seconds, std::function<void()> call) {
  m_pending.push_back({m_clock + std::max(0.0f, seconds), m_order++, std::move(call)});
}

// Schedules a call on a listener that is skipped when the listener has died by then.
template <class L, class F> void TestAdService::Notify(float seconds, L* listener, F&& call) {
  // A null listener queues nothing. State changes are queued separately with After, so they happen
  // whether or not anyone listens.
  if (!listener) return;
  std::weak_ptr<bool> alive = listener->LivenessToken();
  After(seconds, [listener, alive, call = std::forward<F>(call)]() {
    // The weak token can be tested even after the listener's memory is gone; the raw pointer is
    // used only while the token still lives.
    if (!alive.expired()) call(*listener);
  });
}

void TestAdService::Initialize(const std::string& gameId, bool testMode, IAdInitializationListener* listener) {
  // all_of is true for an empty range, hence the separate empty test. The cast is needed because
  // isdigit is undefined for negative char values.
  const bool numeric = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  if (!numeric) {
    Notify(delays.initialize, listener, [](IAdInitializationListener& l) {
      l.OnInitializationFailed(AdInitializationError::InvalidArgument, "The game id must be a string of digits.");
    });
    return;
  }
  if (!testMode) {
    Notify(delays.initialize, listener, [](IAdInitializationListener& l) {
      l.OnInitializationFailed(AdInitializationError::InvalidArgument,
                               "This provider serves test advertisements only; initialise it in test mode.");
    });
    return;
  }
  // Loads are accepted from here on, before initialisation completes. With the default delays, a
  // load requested right away is due after 1.2 s, behind completion at 0.5 s.
  m_initializing = true;
  // Queued ahead of the listener's call with the same due time, so IsInitialized() already returns
  // true inside OnInitializationComplete.
  After(delays.initialize, [this] {
    m_initialized = true;
    m_initializing = false;
    m_testMode = true;
  });
  Notify(delays.initialize, listener, [](IAdInitializationListener& l) { l.OnInitializationComplete(); });
}

void TestAdService::LoadBanner(const std::string& placementId, BannerLoadOptions options) {
  auto fail = [this, options](float delay, std::string message) {
    if (options.errorCallback) After(delay, [options, message] { options.errorCallback(message); });
  };
  if (!m_initialized && !m_initializing) return fail(0.0f, "The advertisement service is not initialised.");
  if (!ServesPlacement(placementId)) return fail(0.0f, "Placement '" + placementId + "' is not configured.");
  if (m_noFill.count(placementId)) return fail(delays.load, "No banner is available for '" + placementId + "'.");
  After(delays.load, [this, placementId, options] {
    m_bannerLoaded = placementId;
    if (options.loadCallback) options.loadCallback();
  });
}

void TestAdService::ShowBanner(const std::string& placementId, BannerShowOptions options) {
  // m_bannerLoaded names the latest banner to finish loading and is not cleared by showing, so
  // that banner can be hidden and shown again without another load.
  if (m_bannerLoaded != placementId) return;  // nothing loaded: nothing to show
  m_bannerPlacement = placementId;
  m_bannerVisible = true;
  m_bannerShow = options;
  if (options.showCallback) After(delays.showStart, options.showCallback);
}

void TestAdService::HideBanner() {
  if (!m_bannerVisible) return;
  m_bannerVisible = false;
  if (m_bannerShow.hideCallback) After(0.0f, m_bannerShow.hideCallback);
}

void TestAdService::Load(const std::string& placementId, IAdLoadListener* listener) {
  if (!m_initialized && !m_initializing) {
    Notify(0.0f, listener, [placementId](IAdLoadListener& l) {
      l.OnAdFailedToLoad(placementId, AdLoadError::NotInitialized, "The advertisement service is not initialised.");
    });
    return;
  }
  if (!ServesPlacement(placementId)) {
    Notify(0.0f, listener, [placementId](IAdLoadListener& l) {
      l.OnAdFailedToLoad(placementId, AdLoadError::InvalidArgument,
                         "Placement '" + placementId + "' is not configured.");
    });
    return;
  }
  if (m_noFill.count(placementId)) {
    Notify(delays.load, listener, [placementId](IAdLoadListener& l) {
      l.OnAdFailedToLoad(placementId, AdLoadError::NoFill, "No advertisement is available for '" + placementId + "'.");
    });
    return;
  }
  // Queued first, so a listener can call Show from OnAdLoaded and find the placement ready.
  // m_loaded is a set: two loads before a show still allow one show.
  After(delays.load, [this, placementId] { m_loaded.insert(placementId); });
  Notify(delays.load, listener, [placementId](IAdLoadListener& l) { l.OnAdLoaded(placementId); });
}

void TestAdService::Show(const std::string& placementId, IAdShowListener* listener) {
  if (!m_showing.empty()) {
    Notify(0.0f, listener, [placementId](IAdShowListener& l) {
      l.OnAdShowFailure(placementId, AdShowError::AlreadyShowing, "Another advertisement is showing.");
    });
    return;
  }
  if (!m_loaded.count(placementId)) {
    Notify(0.0f, listener, [placementId](IAdShowListener& l) {
      l.OnAdShowFailure(placementId, AdShowError::NotReady, "Placement '" + placementId + "' is not ready.");
    });
    return;
  }
  m_loaded.erase(placementId);
  m_showing = placementId;
  m_showStarted = false;
  m_showListener = listener;
  m_showListenerAlive = listener ? listener->LivenessToken() : std::weak_ptr<bool>();
  const float duration = placementId.find("Rewarded") != std::string::npos ? delays.rewarded : delays.interstitial;
  // With the default delays, a Show at clock 10.0 starts at 10.1 and ends at 13.1, or at 15.1 for
  // an id containing "Rewarded".
  m_showEnds = m_clock + delays.showStart + duration;
  After(delays.showStart, [this, placementId] {
    if (m_showing != placementId) return;
    m_showStarted = true;
    if (m_showListener && !m_showListenerAlive.expired()) m_showListener->OnAdShowStart(placementId);
  });
}

void TestAdService::FinishShow(AdShowCompletionState state) {
  if (m_showing.empty()) return;
  const std::string placement = m_showing;
  IAdShowListener* listener = m_showListener;
  const bool alive = listener && !m_showListenerAlive.expired();
  // Cleared before the listener is called, which is why copies are taken above: OnAdShowComplete
  // can then call Show without getting AlreadyShowing.
  m_showing.clear();
  m_showStarted = false;
  m_showListener = nullptr;
  if (alive) listener->OnAdShowComplete(placement, state);
}

void TestAdService::ClickFullScreen() {
  if (m_showing.empty() || !m_showStarted) return;
  if (m_showListener && !m_showListenerAlive.expired()) m_showListener->OnAdShowClick(m_showing);
}

void TestAdService::SkipFullScreen() {
  if (m_showStarted) FinishShow(AdShowCompletionState::Skipped);
}

void TestAdService::Update(float unscaledDeltaTime) {
  m_clock += std::max(0.0f, unscaledDeltaTime);
  // Calls may schedule more calls: take the due ones out first, in due-then-request order.
  std::vector<Pending> due;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    // The small tolerance absorbs rounding from summing many frame times, which could otherwise
    // hold a call back by one frame.
    if (it->due <= m_clock + 1e-9) {
      due.push_back(std::move(*it));
      it = m_pending.erase(it);
    } else {
      ++it;
    }
  }
  // Calls with (due, order) of (1.2, 4), (0.5, 6) and (1.2, 5) run as 6, 4, 5.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // The calls may append to m_pending during this loop; what they add waits for the next Update,
  // even with zero delay.
  for (Pending& call : due) call.call();
  // Tested after the queued calls, so one long frame that passes both start and end still reports
  // OnAdShowStart before OnAdShowComplete.
  if (!m_showing.empty() && m_showStarted && m_clock + 1e-9 >= m_showEnds) FinishShow(AdShowCompletionState::Completed);
}

void TestAdService::DrawOverlay(float screenWidth, float screenHeight) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  if (m_bannerVisible) {
    // Sizes scale from a 720-high layout: at 1920x1080 the banner is 480 by 75, and its
    // bottom-centre default is x 720, y 1005. The cases below change only the coordinates that
    // differ.
    const float w = std::min(screenWidth, 320.0f * screenHeight / 720.0f), h = 50.0f * screenHeight / 720.0f;
    float x = (screenWidth - w) * 0.5f, y = screenHeight - h;
    switch (m_bannerPosition) {
      case BannerPosition::TopLeft:
        x = 0;
        y = 0;
        break;
      case BannerPosition::TopCenter:
        y = 0;
        break;
      case BannerPosition::TopRight:
        x = screenWidth - w;
        y = 0;
        break;
      case BannerPosition::BottomLeft:
        x = 0;
        break;
      case BannerPosition::BottomCenter:
        break;
      case BannerPosition::BottomRight:
        x = screenWidth - w;
        break;
      case BannerPosition::Center:
        y = (screenHeight - h) * 0.5f;
        break;
    }
    draw->AddRectFilled({x, y}, {x + w, y + h}, IM_COL32(250, 220, 60, 255));
    draw->AddRect({x, y}, {x + w, y + h}, IM_COL32(40, 40, 40, 255), 0.0f, 0, 2.0f);
    const std::string label = "Test banner: " + m_bannerPlacement;
    draw->AddText({x + 8, y + h * 0.5f - 7}, IM_COL32(20, 20, 20, 255), label.c_str());
  }
  if (!m_showing.empty() && m_showStarted) {
    draw->AddRectFilled({0, 0}, {screenWidth, screenHeight}, IM_COL32(20, 30, 60, 235));
    char line[160];
    std::snprintf(line, sizeof line, "Test advertisement: %s  (ends in %.0f s; click to report a click)",
                  m_showing.c_str(), std::max(0.0, m_showEnds - m_clock));
    draw->AddText(nullptr, 20.0f, {screenWidth * 0.1f, screenHeight * 0.45f}, IM_COL32(255, 255, 255, 255), line);
    // The mouse position is not checked: a click anywhere counts.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) ClickFullScreen();
  }
}

}  // namespace engine
