#pragma once
// The application: the running platform, quit, and opening web addresses in the desktop's browser.
// Process-wide and main thread only, like the rest of the engine's static facades.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, IPhonePlayer, Android };

const char* RuntimePlatformName(RuntimePlatform platform);

// Starts the program that shows a web address. Implementations receive only addresses that passed
// Application::OpenURL's check.
class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // False when the opener could not be started.
  virtual bool Open(const std::string& url) = 0;
};

// The desktop's opener: runs "xdg-open URL" as a child process with an argument list (no shell, so
// nothing in the address is ever interpreted), and reaps it in the background.
class DesktopUrlOpener final : public IUrlOpener {
 public:
  bool Open(const std::string& url) override;
};

// Records addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener final : public IUrlOpener {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class Application {
 public:
  // The platform the program runs on; tests may pretend to be another one.
  static RuntimePlatform Platform();
  static void SetPlatformOverride(std::optional<RuntimePlatform> platform);

  // Opens an http or https address with the opener in use. Anything else (another scheme, no host,
  // spaces or control characters) is refused with one warning line and returns false.
  static bool OpenURL(std::string_view url);
  // The check OpenURL applies.
  static bool IsOpenableUrl(std::string_view url);
  // Not owned; null restores the desktop opener.
  static void SetUrlOpener(IUrlOpener* opener);

  // Asks the main loop to stop after the current frame; the loop saves the stored settings on the
  // way out.
  static void Quit(int exitCode = 0);
  static bool IsQuitting();
  static int ExitCode();
  // Forgets a quit request (a new main loop, tests).
  static void ResetQuit();
};

}  // namespace engine
