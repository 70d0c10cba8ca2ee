#pragma once
// Subcommands of the zuv tool. Each command lives in its own file and registers itself with
// ZUV_COMMAND; the files are compiled straight into the executable, so registration always links.
// A command describes its options with ZUV_COMMAND_OPTIONS (one option a line, "  --json  ..."):
// `zuv CMD --help` prints the usage line, the summary and these lines (exit 0) without running the
// command, and `zuv --help` lists them under every command.

#include <string>
#include <vector>

namespace zuv_tool {

using Args = std::vector<std::string>;  // the words after the command's name

struct Command {
  const char* name;
  const char* usage;             // one line, e.g. "inspect FILE [--json]"
  const char* summary;           // one line
  int (*run)(const Args& args);  // process exit code: 0 ok, 1 failure, 2 bad usage (never sees --help)
};

std::vector<Command>& Commands();

struct CommandOptions {
  const char* name;     // the command's name
  const char* options;  // lines of "  --option ARG   what it does\n"
};

std::vector<CommandOptions>& OptionTexts();
// The options text registered for a command; null when it has none.
const char* FindOptions(const char* name);

struct CommandRegistrar {
  explicit CommandRegistrar(const Command& command) { Commands().push_back(command); }
  explicit CommandRegistrar(const CommandOptions& options) { OptionTexts().push_back(options); }
};

}  // namespace zuv_tool

#define ZUV_COMMAND_CAT2(a, b) a##b
#define ZUV_COMMAND_CAT(a, b) ZUV_COMMAND_CAT2(a, b)
#define ZUV_COMMAND(name, usage, summary, fn) \
  static const ::zuv_tool::CommandRegistrar ZUV_COMMAND_CAT(s_zuvCommand_, __LINE__)({name, usage, summary, fn})
#define ZUV_COMMAND_OPTIONS(name, options)                                        \
  static const ::zuv_tool::CommandRegistrar ZUV_COMMAND_CAT(s_zuvCommandOptions_, \
                                                            __LINE__)(::zuv_tool::CommandOptions{name, options})
