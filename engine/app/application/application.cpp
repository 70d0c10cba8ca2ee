/*
 * Keeps the platform override, the URL opener and the quit request in one process-wide state that
 * the static Application functions read and write. OpenURL checks an address, then hands it to the
 * opener that was set, or to the default one, which starts xdg-open. Quit only records the request
 * and exit code; a loop has to poll IsQuitting() and stop.
 */
#include "engine/app/application/application.h"

#include <cctype>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {

struct ApplicationState {
  std::optional<RuntimePlatform> platformOverride;
  IUrlOpener* opener = nullptr;
  bool quitting = false;
  int exitCode = 0;
};

ApplicationState& State() {
  static ApplicationState state;
  return state;
}

DesktopUrlOpener& DefaultOpener() {
  static DesktopUrlOpener opener;
  return opener;
}

RuntimePlatform BuildPlatform() {
#if defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

const char* RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::Android:
      return "Android";
  }
  return "Unknown";
}

bool DesktopUrlOpener::Open(const std::string& url) {
  // An argument list, never a shell: the address reaches xdg-open as one argument, whatever it holds.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // Returns an error number directly, with zero for success. The true result below means that
  // xdg-open started, not that a page was shown.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Error("Application: could not start xdg-open to open a web address.");
    return false;
  }
  // The browser outlives the opener; only the opener's exit status is collected.
  std::thread([pid] {
    int status = 0;
    // Without this wait the exited child would stay a zombie while this process runs. The call
    // blocks, so it has its own thread.
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// BuildPlatform never yields the IPhonePlayer or Android values; they come only from the override.
RuntimePlatform Application::Platform() { return State().platformOverride.value_or(BuildPlatform()); }

void Application::SetPlatformOverride(std::optional<RuntimePlatform> platform) { State().platformOverride = platform; }

bool Application::IsOpenableUrl(std::string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused;
  // this way UTF-8 text passes.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // spaces and control characters
  return true;
}

bool Application::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    std::string shown(url);  // echoed on one line: control characters become '?'
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Log::Warning("Application: refused to open \"" + shown + "\": only http and https addresses are opened.");
    return false;
  }
  IUrlOpener* opener = State().opener ? State().opener : &DefaultOpener();
  return opener->Open(std::string(url));
}

void Application::SetUrlOpener(IUrlOpener* opener) { State().opener = opener; }

// A later call replaces the exit code of an earlier one.
void Application::Quit(int exitCode) {
  State().quitting = true;
  State().exitCode = exitCode;
}

bool Application::IsQuitting() { return State().quitting; }
int Application::ExitCode() { return State().exitCode; }

void Application::ResetQuit() {
  State().quitting = false;
  State().exitCode = 0;
}

}  // namespace engine
