// The per-user folders of the XDG base-directory rules: a variable such as
// XDG_DATA_HOME counts only when it holds an absolute path; unset, empty or
// relative, it counts as unset and the folder under the home folder serves.
#pragma once

#include <string>

namespace eng {

// $HOME when it is an absolute path, else the home folder of the user's
// account, else "/".
std::string homeFolder();

// The variable's value when absolute, else homeFolder() + "/" + underHome
// (e.g. xdgBaseDir("XDG_DATA_HOME", ".local/share")).
std::string xdgBaseDir(const char* variable, const char* underHome);

}  // namespace eng
