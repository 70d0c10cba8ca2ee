#pragma once
// The engine log: one line per message at Info, Warning or Error level, delivered to every sink.
// The default sink prints "[Info] message" (and so on) to stderr; a LogCapture replaces it while
// alive so that tests can assert exact texts without noise.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Sinks are not owned; a sink must remove itself before it dies. Main thread only.
void AddSink(ILogSink* sink);
void RemoveSink(ILogSink* sink);
// The stderr sink is on by default; it stays off while any LogCapture is alive.
void SetDefaultSinkEnabled(bool enabled);
}  // namespace Log

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Records every line written while it lives (and mutes stderr). Nested captures all record.
class LogCapture final : public ILogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view message) override;

  const std::vector<LogLine>& Lines() const { return m_lines; }
  // Texts only, in order; handy for EXPECT_EQ against a list of expected lines.
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear() { m_lines.clear(); }

 private:
  std::vector<LogLine> m_lines;
};

}  // namespace engine
