/*
 * Delivers each message to stderr and to the registered sinks, with one process-wide state behind
 * a mutex. Info, Warning and Error all go through Log::Write, which copies the sink list under the
 * lock and calls the sinks after releasing it. LogCapture is a sink that registers itself for its
 * lifetime and raises a counter that mutes stderr.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;  // jobs never log, but tools may log from a worker while reporting progress
  std::vector<ILogSink*> sinks;
  bool defaultEnabled = true;
  int captures = 0;
};

// Built on first use, so logging also works from another file's static initializer.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "Info";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Error:
      return "Error";
  }
  return "Info";
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  // A copy, so that a sink can log or change the sink list from its own Write; std::mutex is not
  // recursive, and doing that under the lock would deadlock.
  std::vector<ILogSink*> sinks;
  bool toStderr;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    sinks = state.sinks;
    toStderr = state.defaultEnabled && state.captures == 0;
  }
  if (toStderr) {
    // The precision bounds the output because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
  }
  for (ILogSink* sink : sinks) sink->Write(level, message);
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void AddSink(ILogSink* sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A sink added twice is stored once, so it gets each message once.
  if (std::find(state.sinks.begin(), state.sinks.end(), sink) == state.sinks.end()) state.sinks.push_back(sink);
}

void RemoveSink(ILogSink* sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.sinks.erase(std::remove(state.sinks.begin(), state.sinks.end(), sink), state.sinks.end());
}

void SetDefaultSinkEnabled(bool enabled) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.defaultEnabled = enabled;
}

}  // namespace Log

LogCapture::LogCapture() {
  Log::AddSink(this);
  // Locked only after AddSink has returned, since that takes the same mutex. With two nested
  // captures the count is 2; ending one leaves 1, so stderr stays muted.
  std::lock_guard<std::mutex> lock(State().mutex);
  ++State().captures;
}

LogCapture::~LogCapture() {
  Log::RemoveSink(this);
  std::lock_guard<std::mutex> lock(State().mutex);
  --State().captures;
}

void LogCapture::Write(LogLevel level, std::string_view message) { m_lines.push_back({level, std::string(message)}); }

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  out.reserve(m_lines.size());
  for (const LogLine& line : m_lines) out.push_back(line.text);
  return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const LogLine& line : m_lines)
    if (line.level == level) out.push_back(line.text);
  return out;
}

// Matches the whole text of a line, not a part of it.
bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(m_lines.begin(), m_lines.end(), [&](const LogLine& line) { return line.text == text; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(m_lines.begin(), m_lines.end(),
                     [&](const LogLine& line) { return line.level == level && line.text == text; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& line) { return line.level == level; }));
}

}  // namespace engine
