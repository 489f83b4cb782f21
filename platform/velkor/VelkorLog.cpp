/*
 * Builds log names and writes one file per name. WriteLogFile checks the name and the folder
 * setting before it touches the disk, then creates the folder, moves an older file aside and
 * saves.
 */
#include "platform/velkor/VelkorLog.h"

#include <cctype>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {

namespace {

// Other characters are dropped, not replaced, so "a/1" and "a1" give the same result. The cast is
// needed because isalnum is undefined for negative char values.
std::string Sanitise(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') out += c;
    return out;
}

// Keeps folder + name directly inside the folder; an embedded NUL would cut the path short in
// system calls.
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
    MoveFileAside(folder + name);  // a log is never overwritten
    SaveToFile(aContent, folder + name);
    return folder + name;
}

}  // namespace zeb::velkor
