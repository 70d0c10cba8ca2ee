#pragma once
// The `zuv author` kinds beyond composites: blend spaces, idle sets, animation modules and the
// pre-process asset (see author_command.cpp for the usage text).

#include <string>
#include <vector>

namespace zuv_tool {

int AuthorBlendSpace(const std::vector<std::string>& args);
int AuthorIdleSet(const std::vector<std::string>& args);
int AuthorModule(const std::vector<std::string>& args);
int AuthorPreProcess(const std::vector<std::string>& args);

}  // namespace zuv_tool
