/*
 * Reads, writes and describes files for callers that pass paths in either slash style. Most
 * functions normalise the path with FixPathDelimiters and run the file work inside ServerCall.
 * Reading as UTF-8 also strips a byte order mark and repairs malformed bytes, while the save
 * functions hand the content on as it is.
 */
#include "platform/velkor/VelkorFiles.h"

#include <sys/stat.h>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorServerCall.h"

namespace zeb::velkor {

namespace {

// Valid UTF-8 kept; every byte that does not start a well-formed sequence becomes U+FFFD.
std::string DecodeUtf8Lossy(const std::string& s) {
    if (IsValidUtf8(s)) return s;
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // The lead byte's top bits give the sequence length: 0xC3 gives 2, 0xE2 gives 3, 0xF0
        // gives 4. A continuation byte gives 0 and can start nothing.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        std::string seq = len && i + len <= s.size() ? s.substr(i, len) : std::string();
        if (!seq.empty() && IsValidUtf8(seq)) {
            out += seq;
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a bad byte is kept. A
            // text ending in the cut sequence E2 82 gets two U+FFFD, one per byte.
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string ExpandPath(const std::string& aPath) {
    return aPath.empty() ? std::string() : ServerCall([&] { return ExpandFileName(aPath); });
}

std::string FixSlash(const std::string& aPath) {
    std::string p = FixPathDelimiters(aPath);
    // The slash is added only to an existing directory; a file or a missing path keeps its ending.
    if (!p.empty() && p.back() != '/' && DirectoryExists(p)) p += '/';
    return p;
}

std::string LoadFromFile(const std::string& aFilename) {
    return ServerCall([&] { return LoadTextFile(FixPathDelimiters(aFilename)); });
}

std::string LoadFromFileUTF8(const std::string& aFilename) {
    return ServerCall(
        [&] { return DecodeUtf8Lossy(StripUtf8Bom(LoadFileToString(FixPathDelimiters(aFilename)))); });
}

void SaveToFile(const std::string& aContent, const std::string& aFilename) {
    ServerCall([&] { SaveStringToFile(FixPathDelimiters(aFilename), aContent); });
}

void SaveToFileUtf8(const std::string& aContent, const std::string& aFilename) {
    SaveToFile(aContent, aFilename);
}

void AppendToFile(const std::string& aContent, const std::string& aFilename) {
    ServerCall([&] { AppendLineToFile(FixPathDelimiters(aFilename), aContent); });
}

std::string GetSpecialDirectories(int aFolder) {
    if (aFolder != 1) throw EServerError("Special folder " + std::to_string(aFolder) + " is not supported");
    return ServerCall([] { return PrivateTempDir(); });
}

std::string GetActualDir() { return ApplicationDir(); }

// Identifies a file's current state by modification time, size and inode, so a file replaced by
// another one normally gets a new stamp. Compare stamps for equality only: the nanoseconds are not
// zero-padded, so they do not sort by time. An empty path or a failed stat gives "".
std::string FileStamp(const std::string& aPath) {
    struct stat st {};
    if (aPath.empty() || ::stat(aPath.c_str(), &st) != 0) return "";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

}  // namespace zeb::velkor
