#pragma once
// The advertisement service: initialise with a game id, a test-mode flag and a listener; a banner
// (position, load, show, hide); full-screen placements (interstitial, rewarded) loaded and shown
// through load and show listeners. Every listener call is delivered on the main thread, from the
// service's Update (which the main loop calls once per frame with the frame's unscaled time).
//
// Listener lifetime: listeners derive from AdListener, whose liveness token the service checks
// before every call, so a listener destroyed while a load is in flight is simply not called. Banner
// callbacks are plain functions: capture handles, not raw pointers, when their owner may die first.
//
// One provider lives in this folder (TestAdService, placeholders drawn in the window); a network
// provider plugs in behind the same interface through Advertisement::SetService.

#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

enum class AdInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdLoadError { Unknown, NotInitialized, InternalError, InvalidArgument, NoFill, Timeout };
enum class AdShowError {
  Unknown,
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  InternalError
};
enum class AdShowCompletionState { Unknown, Skipped, Completed };

// Printable names ("NoFill", "NotReady", ...), used in log lines.
const char* ToString(BannerPosition value);
const char* ToString(AdInitializationError value);
const char* ToString(AdLoadError value);
const char* ToString(AdShowError value);
const char* ToString(AdShowCompletionState value);

// Base of every listener: a token that reads expired once the listener is gone.
class AdListener {
 public:
  AdListener() : m_alive(std::make_shared<bool>(true)) {}
  AdListener(const AdListener&) : m_alive(std::make_shared<bool>(true)) {}
  AdListener& operator=(const AdListener&) { return *this; }
  virtual ~AdListener() { *m_alive = false; }
  std::weak_ptr<bool> LivenessToken() const { return m_alive; }

 private:
  std::shared_ptr<bool> m_alive;
};

class IAdInitializationListener : public AdListener {
 public:
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdInitializationError error, const std::string& message) = 0;
};

class IAdLoadListener : public AdListener {
 public:
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, AdLoadError error, const std::string& message) = 0;
};

class IAdShowListener : public AdListener {
 public:
  virtual void OnAdShowFailure(const std::string& placementId, AdShowError error, const std::string& message) = 0;
  virtual void OnAdShowStart(const std::string& placementId) = 0;
  virtual void OnAdShowClick(const std::string& placementId) = 0;
  virtual void OnAdShowComplete(const std::string& placementId, AdShowCompletionState state) = 0;
};

struct BannerLoadOptions {
  std::function<void()> loadCallback;
  std::function<void(const std::string& message)> errorCallback;
};

struct BannerShowOptions {
  std::function<void()> clickCallback;
  std::function<void()> hideCallback;
  std::function<void()> showCallback;
};

class IAdService {
 public:
  virtual ~IAdService() = default;

  // Null listeners are allowed (nobody hears the result).
  virtual void Initialize(const std::string& gameId, bool testMode, IAdInitializationListener* listener) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsTestMode() const = 0;

  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void LoadBanner(const std::string& placementId, BannerLoadOptions options) = 0;
  virtual void ShowBanner(const std::string& placementId, BannerShowOptions options) = 0;
  virtual void HideBanner() = 0;

  virtual void Load(const std::string& placementId, IAdLoadListener* listener) = 0;
  virtual void Show(const std::string& placementId, IAdShowListener* listener) = 0;

  // Delivers the listener calls that are due. unscaledDeltaTime: seconds of real frame time.
  virtual void Update(float unscaledDeltaTime) = 0;
  // Draws what the service shows (banner, full-screen advertisement) over the frame; called inside
  // the UI frame. Providers that draw nothing themselves leave it empty.
  virtual void DrawOverlay(float screenWidth, float screenHeight) {}
};

// The service the game uses: a TestAdService unless another provider was set.
class Advertisement {
 public:
  static IAdService& Service();
  // Not owned; null restores the built-in test provider.
  static void SetService(IAdService* service);
};

}  // namespace engine
