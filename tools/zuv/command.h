#pragma once
// Subcommands of the zuv tool. Each command lives in its own file and registers itself with
// ZUV_COMMAND; the files are compiled straight into the executable, so registration always links.

#include <string>
#include <vector>

namespace zuv_tool {

using Args = std::vector<std::string>;  // the words after the command's name

struct Command {
  const char* name;
  const char* usage;    // one line, e.g. "inspect FILE [--json]"
  const char* summary;  // one line
  int (*run)(const Args& args);  // process exit code: 0 ok, 1 failure, 2 bad usage
};

std::vector<Command>& Commands();

struct CommandRegistrar {
  explicit CommandRegistrar(const Command& command) { Commands().push_back(command); }
};

}  // namespace zuv_tool

#define ZUV_COMMAND_CAT2(a, b) a##b
#define ZUV_COMMAND_CAT(a, b) ZUV_COMMAND_CAT2(a, b)
#define ZUV_COMMAND(name, usage, summary, fn) \
  static const ::zuv_tool::CommandRegistrar ZUV_COMMAND_CAT(s_zuvCommand_, __LINE__)({name, usage, summary, fn})
