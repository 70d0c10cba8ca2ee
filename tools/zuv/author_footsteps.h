#pragma once
// zuv author footsteps: the footstep tracks of authored clip composites filled from their clips
// (see author_command.cpp for the usage text).

#include <string>
#include <vector>

namespace zuv_tool {

int AuthorFootsteps(const std::vector<std::string>& args);

}  // namespace zuv_tool
