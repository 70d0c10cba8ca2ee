#pragma once
// Runs the zuv binary built next to the tests and collects what it prints.

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace ZuvToolTest {

struct RunResult {
  int exitCode = -1;
  std::string out;  // stdout and stderr together
};

// environment: "NAME=value ..." put before the command (empty: none).
inline RunResult RunZuv(const std::string& arguments, const std::string& environment = {}) {
  RunResult result;
  const std::string command =
      (environment.empty() ? "" : "env " + environment + " ") + std::string(ZUV_TOOL_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), got);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace ZuvToolTest

using ZuvToolTest::RunResult;
using ZuvToolTest::RunZuv;
