// zuv: the command-line stand-in for the engine's editor (import, preprocess, inspect, demo).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "authoring/composites/zuv_animation_clip_composite.h"
#include "database/zuv_anim_data.h"
#include "engine/animation/avatar_asset.h"
#include "tools/zuv/command.h"

namespace zuv_tool {

std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace zuv_tool

namespace {

void PrintHelp() {
  std::puts("usage: zuv <command> [options]\n\ncommands:");
  auto commands = zuv_tool::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  for (const auto& command : commands) std::printf("  %-34s %s\n", command.usage, command.summary);
  std::puts("\n  zuv --help                         this text");
}

}  // namespace

int main(int argc, char** argv) {
  // Files name their type; every type the tool can meet must be registered before any is read.
  engine::RegisterAnimationAssetTypes();
  Zuv::RegisterDatabaseAssetTypes();
  ZuvEditor::RegisterAuthoringAssetTypes();
  if (argc < 2) {
    PrintHelp();
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return 0;
  }
  for (const auto& command : zuv_tool::Commands()) {
    if (std::strcmp(command.name, argv[1]) == 0) {
      zuv_tool::Args args(argv + 2, argv + argc);
      return command.run(args);
    }
  }
  std::fprintf(stderr, "zuv: unknown command '%s' (see zuv --help)\n", argv[1]);
  return 2;
}
