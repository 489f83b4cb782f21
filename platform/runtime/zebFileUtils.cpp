/*
 * Converts paths written with "\" to "/" form and does the file work on Linux behind them. Path
 * functions such as normalising, splitting and joining work on the text alone, while the rest ask
 * the file system and report failure either by their result or by raising EInOutError. Saving runs
 * through TAtomicFileWriter, which must be called in the order Open, Write, Commit; copying and
 * creating an owner-only file reuse that route, but appending writes straight to the target. Two
 * pieces of changing state are shared by the process, the base directory and the next numbers for
 * moved-aside files, each behind its own mutex.
 */
#include "platform/runtime/zebFileUtils.h"

#include <cctype>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Guards gAppDir, which ApplicationDir fills on first use and SetApplicationDir replaces, possibly
// from different threads.
std::mutex gAppDirLock;
std::string gAppDir;  // empty: not yet known

std::string ErrnoText(int err) { return std::strerror(err); }

// The error number is a parameter rather than read from errno here, so that a caller can save it
// before a cleanup call such as close overwrites it.
[[noreturn]] void RaiseIo(const std::string& what, const std::string& path, int err) {
    throw EInOutError(what + " \"" + path + "\": " + ErrnoText(err));
}

// readlink writes no terminating zero, so the returned count sets the length. The result ends in
// "/", and "/" stands in when the link cannot be read.
std::string ExecutableDir() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "/";
    buf.resize(static_cast<size_t>(n));
    return ExtractFilePath(buf);
}

std::string CurrentDir() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return "/";
    buf.resize(std::strlen(buf.c_str()));
    return IncludeTrailingPathDelimiter(buf);
}

// Whether the path is already in NormalizePath's form: no empty segment (but a leading or
// final one) and no "." or ".." segment; such a path is its own normal form.
bool IsNormalPath(const std::string& path) {
    // Starting after a leading "/" keeps the root from counting as an empty segment. A final "/"
    // puts from at the end of the string, so the loop stops before seeing an empty last segment.
    for (size_t from = path.empty() || path[0] != '/' ? 0 : 1; from < path.size();) {
        size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - from;
        // Comparing with only the first length characters of ".." covers both cases: length 1
        // tests for "." and length 2 for "..".
        if (length == 0 || (length <= 2 && path.compare(from, length, "..", length) == 0)) return false;
        from = end + 1;
    }
    return true;
}

// "." and ".." resolved lexically, repeated "/" collapsed; absolute input stays absolute;
// a trailing separator (or a final "." or "..") keeps the result ending in "/".
std::string NormalizePath(const std::string& path) {
    if (IsNormalPath(path)) return path;
    const bool absolute = !path.empty() && path[0] == '/';
    const std::vector<std::string> segs = Split(path, "/");
    // Read from the raw segments, because the loop below drops the empty, "." and ".." ones that
    // carry this information.
    const bool trailing =
        !segs.empty() && (segs.back().empty() || segs.back() == "." || segs.back() == "..");
    std::vector<std::string> kept;
    for (const std::string& seg : segs) {
        if (seg.empty() || seg == ".") continue;
        // A ".." removes the segment kept before it. With none left, an absolute path drops it,
        // since the root has no parent, and a relative one keeps it: "/a/../../b" gives "/b", but
        // "a/../../b" gives "../b".
        if (seg != "..") kept.push_back(seg);
        else if (!kept.empty() && kept.back() != "..") kept.pop_back();
        else if (!absolute) kept.push_back(seg);
    }
    std::string out = (absolute ? "/" : "") + Join(kept, "/");
    // With nothing kept, an absolute path is already "/" and a relative one must stay "", as
    // adding a separator would turn it into the root.
    if (trailing && !kept.empty()) out += '/';
    return out;
}

// Fills st only on a true result. With follow off, a symbolic link is described itself instead of
// its target, so a dangling link still counts as present.
bool StatPath(const std::string& path, struct stat& st, bool follow = true) {
    const std::string p = FixPathDelimiters(path);
    if (p.empty()) return false;
    return (follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
}

// write may take fewer bytes than offered, so the loop goes on from done. A signal before any byte
// was written just repeats the call, and a result of 0 is raised as EIO because repeating it could
// loop forever.
void WriteAll(int fd, const std::string& content, const std::string& path) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) RaiseIo("Cannot write file", path, n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
}

// Appends content to the file (created 0644); raises EInOutError.
void AppendBytes(const std::string& path, const std::string& content) {
    const std::string p = FixPathDelimiters(path);
    // O_APPEND makes the kernel move to the end of the file at each write, so appends by several
    // processes do not overwrite one another on a local file system.
    int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) RaiseIo("Cannot open file", p, errno);
    try {
        WriteAll(fd, content, p);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Some file systems report a delayed write error only at close, so its result counts as part
    // of the write.
    if (::close(fd) != 0) RaiseIo("Cannot write file", p, errno);
}

// Only the characters a plain file-name part needs; anything else becomes "_".
std::string SafeNamePart(const std::string& s) {
    std::string out;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        out += ok ? c : '_';
    }
    // The "t" in front prevents an empty name and one that starts with a dot: ".x" becomes "t.x",
    // and "" becomes "t".
    return out.empty() || out[0] == '.' ? "t" + out : out;
}

// mkdtemp replaces the final XXXXXX in place, which is why the template is copied into a writable,
// zero-terminated buffer. The directory is created with mode 0700.
std::string MakeTempDir(const std::string& templ) {
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) RaiseIo("Cannot create directory", templ, errno);
    return IncludeTrailingPathDelimiter(buf.data());
}

// Wildcard match over characters (code points): "*" any run, "?" one character.
bool MatchChars(const std::vector<std::string>& name, size_t n,
                const std::vector<std::string>& mask, size_t m) {
    // starM is the mask position after the latest "*" and starN the name position where its run
    // currently ends; npos means no star has been met to fall back on.
    size_t starN = std::string::npos, starM = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == "?" || mask[m] == name[n])) {
            ++n, ++m;
        } else if (m < mask.size() && mask[m] == "*") {
            // The star first stands for an empty run and grows only when the rest fails to match.
            starM = ++m, starN = n;
        } else if (starN != std::string::npos) {
            // Lets the latest star take one more character and retries the mask after it. For
            // "abcbd" against "a*bd", the "b" at index 1 matches but "c" is not "d", so the star
            // grows to "bc" and "bd" then matches.
            m = starM, n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == "*") ++m;
    return m == mask.size();
}

}  // namespace

std::string ApplicationDir() {
    std::lock_guard<std::mutex> lock(gAppDirLock);
    if (gAppDir.empty()) gAppDir = ExecutableDir();
    return gAppDir;
}

// A relative directory is fixed to the current directory now, so a later chdir does not move the
// base. With "/srv" as current directory, "data\x" becomes "/srv/data/x/".
void SetApplicationDir(const std::string& dir) {
    std::string d = FixPathDelimiters(dir);
    if (!d.empty() && d[0] != '/') d = CurrentDir() + d;
    d = d.empty() ? std::string() : IncludeTrailingPathDelimiter(NormalizePath(d));
    std::lock_guard<std::mutex> lock(gAppDirLock);
    gAppDir = d;  // empty: back to the executable's directory on next use
}

namespace {

// The data folder beside this library's file ("" when the file is not known); the library
// does not move while it is loaded, so it is looked up once.
const std::string& DataDirOfLibrary() {
    // dladdr finds the loaded module that contains the address of InstalledDataDir, which gives
    // this library's own file rather than the host program's. Initialisation of the local static
    // is thread-safe, and a failed look-up is remembered as "" too.
    static const std::string dir = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&InstalledDataDir), &info) == 0 || !info.dli_fname)
            return std::string();
        return ExtractFilePath(FixPathDelimiters(info.dli_fname)) + ZEB_DATA_FROM_LIB;
    }();
    return dir;
}

}  // namespace

// A non-empty ZEB_DATA_DIR settles the matter: if it is relative or names no directory, the result
// is "" and the folder beside the library is not tried.
std::string InstalledDataDir() {
    std::string dir;
    if (const char* env = std::getenv("ZEB_DATA_DIR"); env && *env) {
        dir = FixPathDelimiters(env);
    } else {
        dir = DataDirOfLibrary();
        if (dir.empty()) return "";
    }
    // A relative folder would change meaning with the current directory, so it is refused; this
    // also covers a library loaded under a relative name.
    if (dir.empty() || dir[0] != '/') return "";
    dir = IncludeTrailingPathDelimiter(NormalizePath(dir));
    return DirectoryExists(dir) ? dir : "";
}

std::string DefaultDataPath(const std::string& aBaseName, const std::string& aDataName) {
    const std::string base = ApplicationDir() + aBaseName;
    struct stat st;
    if (::stat(base.c_str(), &st) == 0) return base;
    const std::string dados = InstalledDataDir();
    if (!dados.empty() && ::stat((dados + aDataName).c_str(), &st) == 0) return dados + aDataName;
    // Neither place has the entry, so the caller gets the base path, which is the one its own
    // error message will then name.
    return base;
}

std::string FixPathDelimiters(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/') return true;
    // Two separators at the start mark a network path. A lone "\" does not count here, which lets
    // ExpandFileName place such a path below the base directory.
    return path.size() > 1 && path[0] == '\\' && (path[1] == '\\' || path[1] == '/');
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return "";
    // The test must see the path before its separators are fixed, because afterwards a single
    // leading "\" would look like the root. With base "/opt/app/", "\Templates\a.xml" becomes
    // "/opt/app/Templates/a.xml".
    if (IsAbsolutePath(path)) return NormalizePath(FixPathDelimiters(path));
    std::string rel = FixPathDelimiters(path);
    if (rel[0] == '/') rel.erase(0, 1);  // the single leading "\": below the base directory
    return NormalizePath(ApplicationDir() + rel);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    std::string p = FixPathDelimiters(path);
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Strips repeated separators but stops at one character, so "a//" becomes "a" while "/" remains
// the root.
std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    std::string p = FixPathDelimiters(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string ExtractFilePath(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
    const std::string dir = ExtractFilePath(path);
    return dir == "/" ? dir : ExcludeTrailingPathDelimiter(dir);
}

std::string ExtractFileName(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    return p.substr(p.rfind('/') + 1);  // npos + 1 == 0
}

std::string ExtractFileExt(const std::string& path) {
    // Searching the file name alone keeps a dot in a folder from counting: "v1.2/readme" has no
    // extension. A name whose only dot is its first character, such as ".profile", is all
    // extension.
    const std::string name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::string p = FixPathDelimiters(path);
    const std::string oldExt = ExtractFileExt(p);
    // The extension is the end of p, so cutting by its length is enough: "a/b.tar.gz" with ".zip"
    // gives "a/b.tar.zip". Without an old extension, ext is simply added.
    return p.substr(0, p.size() - oldExt.size()) + ext;
}

// Separators at the start of name are dropped so that the result stays a join below dir; with an
// empty dir, name keeps them and may be absolute.
std::string JoinPath(const std::string& dir, const std::string& name) {
    std::string n = FixPathDelimiters(name);
    if (dir.empty()) return n;
    while (!n.empty() && n[0] == '/') n.erase(0, 1);
    return IncludeTrailingPathDelimiter(dir) + n;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// Works from the top down by making the parent first. The recursion ends at a directory that
// exists or at a relative path of one segment, whose parent is "".
bool ForceDirectories(const std::string& path, unsigned mode) {
    const std::string p = ExcludeTrailingPathDelimiter(path);
    if (p.empty()) return false;
    if (DirectoryExists(p)) return true;
    const std::string parent = ExtractFileDir(p);
    if (!parent.empty() && parent != p && !ForceDirectories(parent, mode)) return false;
    // EEXIST is accepted because another process may have made the directory since the test above;
    // the final check then tells a directory from a file of that name.
    if (::mkdir(p.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    return DirectoryExists(p);
}

bool DeleteFile(const std::string& path) {
    struct stat st;
    // Links are not followed here, so a link is removed itself, even when it is dangling or leads
    // to a directory.
    if (!StatPath(path, st, false) || S_ISDIR(st.st_mode)) return false;
    return ::unlink(FixPathDelimiters(path).c_str()) == 0;
}

bool RemoveDir(const std::string& path) {
    const std::string p = ExcludeTrailingPathDelimiter(path);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string f = FixPathDelimiters(from), t = FixPathDelimiters(to);
    if (f.empty() || t.empty()) return false;
    // As on Windows, an existing target is never replaced.
    if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors are what a file system or kernel without RENAME_NOREPLACE answers, and they
    // lead to the plain rename below; other errors are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    if (::lstat(t.c_str(), &st) == 0) return false;
    return ::rename(f.c_str(), t.c_str()) == 0;
}

namespace {

// Where a moved-aside name puts its "~N": before the first "-", else before the extension.
size_t AsideCut(const std::string& name) {
    size_t cut = name.find('-');
    if (cut == std::string::npos) cut = name.rfind('.');
    return cut == std::string::npos ? name.size() : cut;
}

}  // namespace

namespace {

// Uses lstat, so a dangling link also occupies its name.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The first free number from aFrom on, when the numbers in use run on without gaps: it
// doubles the step until a free name, then halves the interval, so a name with thousands of
// earlier copies costs a few dozen look-ups instead of one per copy.
long FirstFreeFrom(long aFrom, const std::function<std::string(long)>& aName) {
    // Throughout the search, taken is a number seen in use, or aFrom - 1 at the start, and free
    // ends up as one seen unused. With 1 to 5 in use, the probes 1, 2, 4 and 8 leave the interval
    // 4 to 8, then 6 is free and 5 is taken, giving 6. If there are gaps, the answer is still a
    // free number, though perhaps not the lowest.
    long taken = aFrom - 1, free = aFrom;
    for (long step = 1; Exists(aName(free)); step *= 2) {
        taken = free;
        free = aFrom - 1 + 2 * step;
    }
    while (free - taken > 1) {
        const long mid = taken + (free - taken) / 2;
        (Exists(aName(mid)) ? taken : free) = mid;
    }
    return free;
}

// The next number each path moved aside in this process takes, so that a name written over
// and over (the service status log) costs one rename per move.
std::mutex gAsideMutex;
// Keyed by the path after FixPathDelimiters. The numbers are hints: RenameFile still refuses a
// name in use, so an outdated entry costs a new search and no file.
std::unordered_map<std::string, long> gAsideNext;
constexpr size_t kAsideRemembered = 4096;

}  // namespace

void MoveFileAside(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    if (!Exists(p)) return;
    const std::string dir = ExtractFilePath(p), name = ExtractFileName(p);
    const size_t cut = AsideCut(name);
    const auto aside = [&](long n) {
        return dir + name.substr(0, cut) + "~" + std::to_string(n) + name.substr(cut);
    };
    // Held through the search and the rename, so that two threads moving files aside do not
    // compete for the same number.
    std::lock_guard<std::mutex> lock(gAsideMutex);
    auto known = gAsideNext.find(p);
    long n = known != gAsideNext.end() ? known->second : FirstFreeFrom(1, aside);
    for (int tries = 0; tries < 64; ++tries) {
        errno = 0;
        if (RenameFile(p, aside(n))) {
            // Bounds the memory used by a process that moves many different paths aside. Clearing
            // loses no more than the shortcut, as the next move of a forgotten path searches the
            // folder again.
            if (known == gAsideNext.end() && gAsideNext.size() >= kAsideRemembered) gAsideNext.clear();
            gAsideNext[p] = n + 1;
            return;
        }
        // Exists makes its own system call and may change errno, so the rename's error is saved
        // first and put back for the message below.
        const int err = errno;
        if (!Exists(aside(n))) {  // the name was free: the rename itself failed
            errno = err;
            break;
        }
        n = FirstFreeFrom(n + 1, aside);  // taken meanwhile, by another process
    }
    throw EInOutError("Cannot move aside " + p + ": " + std::strerror(errno));
}

std::vector<std::string> FilesMovedAside(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    const std::string dir = ExtractFilePath(p), name = ExtractFileName(p);
    if (name.empty()) return {};
    const size_t cut = AsideCut(name);
    const std::string stem = name.substr(0, cut) + "~", rest = name.substr(cut);
    std::vector<std::pair<long, std::string>> found;
    for (const std::string& n : ListDirectory(dir.empty() ? "." : dir, "*~*")) {
        // The length test demands at least one character between stem and rest, and keeps the two
        // from matching overlapping parts of a short name.
        if (n.size() <= stem.size() + rest.size() || n.compare(0, stem.size(), stem) != 0 ||
            n.compare(n.size() - rest.size(), rest.size(), rest) != 0)
            continue;
        // For "35-nfe.xml" the stem is "35~" and the rest "-nfe.xml", so "35~12-nfe.xml" leaves
        // "12".
        const std::string number = n.substr(stem.size(), n.size() - stem.size() - rest.size());
        // Nine digits at most keep std::stol within range on a 32-bit long as well.
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
        found.emplace_back(std::stol(number), dir + n);
    }
    // Compares numbers, not names, since as text "~10" would sort before "~9".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    return StatPath(path, st) ? static_cast<int64_t>(st.st_size) : -1;
}

double FileAgeDays(const std::string& path) {
    struct stat st;
    if (!StatPath(path, st)) return 0;
    struct tm local;
    const time_t secs = st.st_mtim.tv_sec;
    if (!::localtime_r(&secs, &local)) return 0;
    // Adding the zone's offset before dividing gives local wall-clock time: 12:00 UTC on
    // 1970-01-01 in a zone three hours behind is 43200 - 10800 = 32400 seconds, or 25569.375.
    const double localSecs = static_cast<double>(secs + local.tm_gmtoff) +
                             static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return localSecs / 86400.0 + 25569.0;  // 1970-01-01 is day 25569
}

// Tries the path as written first. Otherwise it rebuilds it from the left, and reads a directory
// only for a segment that has no exact match, so an exact name wins over one that differs in case.
std::string FindPathNoCase(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    if (p.empty()) return "";
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) return p;
    std::string found = p[0] == '/' ? "/" : "";
    for (const std::string& seg : Split(p, "/")) {
        if (seg.empty()) continue;
        // An empty prefix means the current directory; otherwise it ends in "/", so the next
        // segment can be added directly.
        const std::string prefix = found.empty() || found.back() == '/' ? found : found + "/";
        std::string next = prefix + seg;
        if (seg != "." && seg != ".." && ::lstat(next.c_str(), &st) != 0) {
            DIR* d = ::opendir(prefix.empty() ? "." : prefix.c_str());
            if (!d) return "";
            std::vector<std::string> matches;
            while (dirent* e = ::readdir(d))
                if (SameText(e->d_name, seg)) matches.push_back(e->d_name);
            ::closedir(d);
            if (matches.empty()) return "";
            std::sort(matches.begin(), matches.end());  // the same answer every time
            next = prefix + matches.front();
        }
        found = next;
    }
    if (p.back() == '/' && found.back() != '/') found += '/';
    return found;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    // As on Windows, "*.*" also matches names without a dot.
    if (mask == "*.*" || mask == "*") return true;
    return MatchChars(Utf8Chars(AnsiLowerCase(name)), 0, Utf8Chars(AnsiLowerCase(mask)), 0);
}

// A directory that cannot be opened gives an empty list, just like one without matches.
std::vector<std::string> ListDirectory(const std::string& dir, const std::string& mask,
                                       bool directories) {
    std::vector<std::string> out;
    const std::string d = IncludeTrailingPathDelimiter(dir);
    if (d.empty()) return out;
    DIR* h = ::opendir(d.c_str());
    if (!h) return out;
    while (dirent* e = ::readdir(h)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
        struct stat st;
        // An entry may vanish between readdir and this call; it is then left out.
        if (::lstat((d + name).c_str(), &st) != 0) continue;
        // A link to a directory is never listed as one, so that a walk cannot loop.
        bool isDir = S_ISDIR(st.st_mode);
        bool isFile = S_ISREG(st.st_mode);
        // A link to a regular file is listed as a file, while a dangling link appears in neither
        // kind of listing.
        if (S_ISLNK(st.st_mode) && ::stat((d + name).c_str(), &st) == 0)
            isFile = S_ISREG(st.st_mode);
        if (directories ? isDir : isFile) out.push_back(name);
    }
    ::closedir(h);
    std::sort(out.begin(), out.end());
    return out;
}

std::string LoadFileToString(const std::string& path) {
    const std::string p = FixPathDelimiters(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseIo("Cannot open file", p, errno);
    std::string out;
    char buf[65536];
    // Reads until end of file without asking for the size first, so a file that grows meanwhile,
    // or one under /proc that reports size 0, is still read to its end.
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            RaiseIo("Cannot read file", p, err);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string LoadTextFile(const std::string& path) {
    return DecodeTextBytes(LoadFileToString(path));
}

// If a step raises, the writer's destructor removes the temporary file while the exception passes
// through.
void SaveStringToFile(const std::string& path, const std::string& content, unsigned mode) {
    TAtomicFileWriter writer(path, mode);
    writer.Open();
    writer.Write(content);
    writer.Commit();
}

TAtomicFileWriter::TAtomicFileWriter(const std::string& path, unsigned mode)
    : fPath(FixPathDelimiters(path)), fMode(mode & 07777) {}

void TAtomicFileWriter::Open() {
    // Both fields are back to their empty state after a commit or a failure, so the writer can
    // then be opened again; the mode stays as narrowed by the earlier Open.
    if (fFd >= 0 || !fTemp.empty()) throw EInOutError("Cannot create file \"" + fPath + "\": already open");
    if (fPath.empty() || fPath.back() == '/') {
        fReason = "Invalid file name";
        throw EInOutError("Invalid file name \"" + fPath + "\"");
    }
    // An existing regular file keeps its permissions, narrowed to the ones asked for; a
    // link is replaced, so what it points to does not count.
    struct stat st;
    // With 0644 asked for, an existing 0600 file stays 0600 and an existing 0755 file becomes
    // 0644.
    if (::lstat(fPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fMode &= st.st_mode & 07777;
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "a b.xml" its name is ".a_b.xml.tmp-" plus six characters chosen by mkostemp.
    std::string templ = ExtractFilePath(fPath) + "." + SafeNamePart(ExtractFileName(fPath)) + ".tmp-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkostemp creates the file with mode 0600, so the content stays closed to other users until
    // Commit sets the final mode. fTemp is set only after success, which keeps Discard from
    // removing a name this writer did not create.
    fFd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fFd < 0) Fail("Cannot create file", errno);
    fTemp = buf.data();
}

TAtomicFileWriter::~TAtomicFileWriter() { Discard(); }

// Can be called repeatedly, and after a successful Commit it does nothing, since both fields are
// then empty.
void TAtomicFileWriter::Discard() noexcept {
    if (fFd >= 0) ::close(fFd);
    fFd = -1;
    if (!fTemp.empty()) ::unlink(fTemp.c_str());
    fTemp.clear();
}

void TAtomicFileWriter::Fail(const std::string& what, int err) {
    fReason = ErrnoText(err);
    Discard();
    RaiseIo(what, fPath, err);
}

// Parts are added in call order. A failure discards the temporary file, so a later Write raises
// "not open" instead of continuing a damaged file.
void TAtomicFileWriter::Write(const char* data, size_t size) {
    if (fFd < 0) throw EInOutError("Cannot write file \"" + fPath + "\": not open");
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fFd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("Cannot write file", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
}

void TAtomicFileWriter::Commit() {
    if (fFd < 0) throw EInOutError("Cannot write file \"" + fPath + "\": not open");
    // Content and mode go to disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file. fchmod ignores the umask, so the file gets exactly fMode.
    if (::fchmod(fFd, static_cast<mode_t>(fMode)) != 0 || ::fsync(fFd) != 0) Fail("Cannot write file", errno);
    int rc = ::close(fFd);
    // Cleared even if close failed, because Discard would otherwise close the same number again,
    // which another thread may have received meanwhile.
    fFd = -1;
    if (rc != 0) Fail("Cannot write file", errno);
    if (::rename(fTemp.c_str(), fPath.c_str()) != 0) Fail("Cannot replace file", errno);
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // unlink it.
    fTemp.clear();
    const std::string dir = ExtractFilePath(fPath);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);  // the rename itself reaches the disk; best effort
        ::close(dfd);
    }
}

void AppendLineToFile(const std::string& path, const std::string& line) {
    // Line and ending are joined first so that they go out in one write call, which keeps lines
    // from different processes apart unless the write is cut short.
    AppendBytes(path, line + "\r\n");
}

bool IsDriveOrSharePath(const std::string& path) {
    // The cast is needed because isalpha is undefined for negative values, which bytes of accented
    // letters have where char is signed.
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const std::string fixed = FixPathDelimiters(path);
    return drive || fixed.rfind("//", 0) == 0;
}

void RestrictToOwner(const std::string& path) {
    if (path.empty()) return;
    const std::string p = FixPathDelimiters(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        SaveStringToFile(p, "", 0600);
        return;
    }
    // The mask leaves the owner's read and write bits: 0644 becomes 0600 and 0440 becomes 0400. A
    // mode without group or other bits, such as 0700, is left as it is.
    if ((st.st_mode & 077) != 0) ::chmod(p.c_str(), st.st_mode & 0600);
}

bool TryAppendToFile(const std::string& path, const std::string& content) noexcept {
    try {
        AppendBytes(path, content);
        return true;
    } catch (...) {
        // Catches everything, because an exception leaving a noexcept function would end the
        // process.
        return false;
    }
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    try {
        struct stat st;
        if (!StatPath(from, st) || !S_ISREG(st.st_mode)) return false;
        // Looks at the name itself without following a link, so a dangling link at the target also
        // counts as existing.
        if (failIfExists && StatPath(to, st, false)) return false;
        // The source is held in memory in full before the target is touched, so copying a file
        // onto itself keeps its content.
        const std::string content = LoadFileToString(from);
        SaveStringToFile(to, content, st.st_mode & 07777);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::string PrivateTempDir() {
    const char* env = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to "/tmp". For user id 1000 the result is then
    // "/tmp/zeb-1000/".
    std::string base = env && env[0] == '/' ? env : "/tmp";
    const std::string dir =
        IncludeTrailingPathDelimiter(base) + "zeb-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) RaiseIo("Cannot create directory", dir, errno);
    // Another user may have made it first: use it only when it is ours and closed to others.
    struct stat st;
    // lstat shows a link as a link, so one planted under this name fails the directory test below
    // even when its target would pass.
    if (::lstat(dir.c_str(), &st) != 0) RaiseIo("Cannot open directory", dir, errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw EInOutError("Private temporary directory \"" + dir +
                          "\" is not a directory owned by this user with mode 0700");
    return dir + "/";
}

std::string CreateUniqueTempDir(const std::string& prefix) {
    // A prefix of "nfe 35" gives a name starting with "nfe_35-". The caller owns the new directory
    // and has to remove it when done.
    return MakeTempDir(PrivateTempDir() + SafeNamePart(prefix) + "-XXXXXX");
}

uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

// Called by number because older glibc versions have no gettid function.
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

uint64_t GetTickCount64() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Fractions of a millisecond are cut off: 5 s and 7900000 ns give 5007. The clock's starting
    // point is arbitrary, so only differences between two calls have meaning.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace zeb
