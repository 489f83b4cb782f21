#include "platform/velkor/VelkorLog.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstring>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {

namespace {

std::string Sanitise(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') out += c;
    return out;
}

// Renames without ever replacing an existing file; false when the target exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS)
        throw EServerError("Log file " + from + " could not be moved aside: " + std::strerror(errno));
    // A file system without RENAME_NOREPLACE: a hard link fails as well when the name exists.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw EServerError("Log file " + from + " could not be moved aside: " + std::strerror(errno));
    }
    ::unlink(from.c_str());
    return true;
}

void MoveAside(const std::string& folder, const std::string& name) {
    size_t cut = name.find('-');
    if (cut == std::string::npos) cut = name.rfind('.');
    if (cut == std::string::npos) cut = name.size();
    for (int n = 1;; ++n) {
        std::string aside = name.substr(0, cut) + "~" + std::to_string(n) + name.substr(cut);
        if (RenameNoReplace(folder + name, folder + aside)) return;
    }
}

bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::string GetLogFileName(const std::string& aSufix, const std::string& aId) {
    return Sanitise(aId) + "-" + Sanitise(aSufix) + ".xml";
}

std::string WriteLogFile(const std::string& aContent, const std::string& aSufix,
                         const std::string& aId, const std::string& aFilename,
                         const std::string& aLogFolder) {
    std::string name = aFilename.empty() ? GetLogFileName(aSufix, aId) : aFilename;
    if (!IsBareName(name)) throw EServerError("Invalid log file name: " + name);
    if (aLogFolder.empty()) throw EServerError("The log folder is empty");
    std::string folder = IncludeTrailingPathDelimiter(ExpandPath(aLogFolder));
    if (!ForceDirectories(folder)) throw EServerError("The log folder cannot be created: " + folder);
    if (::access((folder + name).c_str(), F_OK) == 0) MoveAside(folder, name);
    SaveToFile(aContent, folder + name);
    return folder + name;
}

}  // namespace zeb::velkor
