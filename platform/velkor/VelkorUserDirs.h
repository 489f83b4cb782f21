#pragma once
// Folders of the user that the server keeps its own files in.
#include <string>

namespace zeb::velkor {

// "$XDG_CONFIG_HOME/zebnotas/" (when absolute), else "~/.config/zebnotas/"; not created
// here. Raises EServerError when the user's home folder is unknown.
std::string UserConfigDir();

}  // namespace zeb::velkor
