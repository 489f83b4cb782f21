/*
 * Builds the path of the user's configuration folder from the environment, falling back on the
 * effective user's password entry for the home folder.
 */
#include "platform/velkor/VelkorUserDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"

namespace zeb::velkor {

static std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd* pw = getpwuid(geteuid());
    if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    throw EServerError("The user's home folder is unknown");
}

std::string UserConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // HomeDir runs, and can raise, only when XDG_CONFIG_HOME is unset, empty or relative.
    std::string base = xdg && *xdg == '/' ? std::string(xdg) : IncludeTrailingPathDelimiter(HomeDir()) + ".config";
    return IncludeTrailingPathDelimiter(base) + "zebnotas/";
}

}  // namespace zeb::velkor
