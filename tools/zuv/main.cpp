// zuv: the command-line stand-in for the engine's editor (import, preprocess, inspect, demo).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "locomotion/locomotion_registration.h"
#include "tools/zuv/command.h"

namespace zuv_tool {

// The list is a function-local static, built on the first call, so a command file can register
// during static initialization whatever order the files are initialized in.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

// Kept apart from the commands and joined to them by name, so either may be registered first.
std::vector<CommandOptions>& OptionTexts() {
  static std::vector<CommandOptions> options;
  return options;
}

// Returns null for a command without options text; callers test for it.
const char* FindOptions(const char* name) {
  for (const auto& entry : OptionTexts())
    if (std::strcmp(entry.name, name) == 0) return entry.options;
  return nullptr;
}

}  // namespace zuv_tool

namespace {

bool IsHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// Options text indented by `indent` more spaces, each line ending in a newline.
void PrintOptions(const char* options, int indent) {
  std::string text = options;
  // With a final newline ensured, find() below always succeeds. "a\nb" becomes "a\nb\n" and prints
  // as two lines, with start going 0, 2, 4 and stopping at the size.
  if (!text.empty() && text.back() != '\n') text += '\n';
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // The empty string padded to width indent makes the margin; the precision, which printf takes
    // as an int, cuts the text at the line's end.
    std::printf("%*s%.*s\n", indent, "", static_cast<int>(end - start), text.c_str() + start);
    start = end + 1;
  }
}

void PrintHelp() {
  std::puts(
      "usage: zuv <command> [options]\n       zuv <command> --help      that command's usage and options\n\ncommands:");
  // A copy, so sorting leaves the registered list in its own order.
  auto commands = zuv_tool::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  for (const auto& command : commands) {
    std::printf("  %-34s %s\n", command.usage, command.summary);
    if (const char* options = zuv_tool::FindOptions(command.name)) PrintOptions(options, 2);
  }
  std::puts("\n  zuv --help                         this text");
}

void PrintCommandHelp(const zuv_tool::Command& command) {
  std::printf("usage: zuv %s\n%s\n", command.usage, command.summary);
  if (const char* options = zuv_tool::FindOptions(command.name)) {
    std::puts("\noptions:");
    PrintOptions(options, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Files name their type; every type the tool can meet must be registered before any is read.
  engine::RegisterAnimationAssetTypes();
  Zuv::RegisterDatabaseAssetTypes();
  Zuv::RegisterLocomotionAssetTypes();
  ZuvEditor::RegisterAuthoringAssetTypes();
  // Missing arguments count as a usage error and return 2, whereas help that was asked for returns
  // 0.
  if (argc < 2) {
    PrintHelp();
    return 2;
  }
  if (IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return 0;
  }
  for (const auto& command : zuv_tool::Commands()) {
    if (std::strcmp(command.name, argv[1]) == 0) {
      // Help anywhere after the command name wins, and the command does not run.
      if (std::any_of(argv + 2, argv + argc, IsHelp)) {
        PrintCommandHelp(command);
        return 0;
      }
      // Program and command names are left out: "zuv inspect a.json --json" passes "a.json" and
      // "--json".
      zuv_tool::Args args(argv + 2, argv + argc);
      return command.run(args);
    }
  }
  std::fprintf(stderr, "zuv: unknown command '%s' (see zuv --help)\n", argv[1]);
  return 2;
}
