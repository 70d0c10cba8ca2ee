// The application object: web addresses (what is opened and what is refused), platform, quit.

#include "engine/app/application/application.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Application::SetUrlOpener(&opener); }
  void TearDown() override {
    // The opener, platform override and quit request are static state shared by all tests. Without
    // this reset, Application would keep a pointer to a destroyed fixture member, and later tests
    // would see leftover values.
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::SetPlatformOverride(std::nullopt);
    engine::Application::ResetQuit();
  }
  engine::RecordingUrlOpener opener;
};

TEST_F(ApplicationTest, HttpAndHttpsAddressesReachTheOpener) {
  engine::LogCapture log;
  EXPECT_TRUE(engine::Application::OpenURL("https://example.org/page?x=1&y='2'"));
  // The scheme is matched without regard to case, and the address is passed on as written: the
  // opener receives "HTTP", not "http".
  EXPECT_TRUE(engine::Application::OpenURL("HTTP://example.org"));
  EXPECT_TRUE(engine::Application::OpenURL("http://example.org/a;b$(c)`d`"));  // no shell: plain text
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/page?x=1&y='2'", "HTTP://example.org",
                                                     "http://example.org/a;b$(c)`d`"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ApplicationTest, OtherAddressesAreRefusedWithALine) {
  // Covers other schemes, a missing scheme, an empty address, a missing host, text before the
  // scheme, whitespace inside the address, and a scheme that merely starts with "http".
  const char* refused[] = {
      "file:///etc/passwd", "javascript:alert(1)",
      "ftp://example.org",  "mailto:someone@example.org",
      "example.org",        "",
      "https://",           "http:///path",
      "-x https://a.org",   "https://a.org/ b",
      "https://a.org/\nb",  "httpx://a.org",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    // A new capture for each address, so the check sees exactly one warning, the one for this
    // address.
    engine::LogCapture log;
    EXPECT_FALSE(engine::Application::OpenURL(url));
    std::string shown = url;
    for (char& c : shown)
      if (c == '\n') c = '?';
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Application: refused to open \"" + shown +
                                       "\": only http and https addresses are opened."});
  }
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ApplicationTest, PlatformCanBeOverriddenForTests) {
  EXPECT_EQ(engine::Application::Platform(), engine::RuntimePlatform::LinuxPlayer);
  engine::Application::SetPlatformOverride(engine::RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(engine::Application::Platform(), engine::RuntimePlatform::IPhonePlayer);
  EXPECT_STREQ(engine::RuntimePlatformName(engine::Application::Platform()), "IPhonePlayer");
}

TEST_F(ApplicationTest, QuitIsARequestTheMainLoopReads) {
  EXPECT_FALSE(engine::Application::IsQuitting());
  // Quit returns to its caller; the request and exit code are stored for later reading.
  engine::Application::Quit(3);
  EXPECT_TRUE(engine::Application::IsQuitting());
  EXPECT_EQ(engine::Application::ExitCode(), 3);
}

}  // namespace
