// zuv: the command-line stand-in for the engine's editor (import, preprocess, inspect, demo).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::puts("usage: zuv <command> [options]\n  --help   this text");
    return argc < 2 ? 1 : 0;
  }
  std::fprintf(stderr, "zuv: unknown command '%s' (see zuv --help)\n", argv[1]);
  return 2;
}
