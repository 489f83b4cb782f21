#pragma once
// Paths and files. "\" in designed paths is the separator: every function here turns
// "\" into "/" first (FixPathDelimiters) and takes a relative path as given (from the
// current directory); ExpandFileName is what anchors paths at the base directory. The base directory stands where
// the executable's directory stood; a path with one leading "\" is relative to it, and
// only a path that starts with "/" is absolute.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeb {

// Base directory: the executable's directory unless the host set one. Ends with "/".
std::string ApplicationDir();
// A relative dir is taken from the current directory; an empty one restores the default.
void SetApplicationDir(const std::string& dir);

// The data the system ships (templates/, schemas/, servers/) of an installed library:
// ZEB_DATA_DIR when set, else the installed data folder beside the library
// (<prefix>/share/zebnotas/). Ends with "/"; "" when no such folder exists.
std::string InstalledDataDir();
// A default data path of the components: base directory + aBaseName when that exists, else
// the installed data folder's aDataName when that exists, else base directory + aBaseName.
std::string DefaultDataPath(const std::string& aBaseName, const std::string& aDataName);

// "\" -> "/"; nothing else changes.
std::string FixPathDelimiters(const std::string& path);
// The one path-expansion routine that every other expansion wraps:
//  - "\" becomes "/";
//  - a path starting with a single "\" (as "\Templates\Vm50a\") is relative to the base dir;
//  - a path starting with "/" (after fixing, and not from a single leading "\") is absolute;
//  - any other relative path is taken from the base directory;
//  - "." and ".." segments are resolved lexically; a trailing separator is kept;
//  - an empty path gives "".
std::string ExpandFileName(const std::string& path);
// Starts with "/" or with two "\" (a network path); one leading "\" is not absolute.
bool IsAbsolutePath(const std::string& path);

// A path of the original platform naming a drive ("C:\", "c:/") or a network share
// ("\\host\share", "//host/share"): no folder of this system.
bool IsDriveOrSharePath(const std::string& path);
// A file that holds secrets keeps only its owner's access: a missing one is created empty
// with mode 0600, an existing one loses every permission of group and others.
void RestrictToOwner(const std::string& path);

// "" stays "" (never the root).
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with trailing "/"
std::string ExtractFileDir(const std::string& path);   // without trailing "/"
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);   // with the dot
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string JoinPath(const std::string& dir, const std::string& name);

bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);
// Creates the directory and its parents; false when it cannot.
bool ForceDirectories(const std::string& path, unsigned mode = 0755);
bool DeleteFile(const std::string& path);
bool RemoveDir(const std::string& path);
// As on Windows, false when the target exists (it is never replaced).
bool RenameFile(const std::string& from, const std::string& to);
// Moves an existing file aside to a free name in its folder, so that a new file of its name
// can be written without losing the old one: "<id>~N-<rest>" for a log name "<id>-<rest>"
// (so it still matches "*-<suffix>.xml"), else "<stem>~N<ext>", N counting from 1. Nothing
// happens when the file does not exist; raises EInOutError when it cannot be moved.
void MoveFileAside(const std::string& path);
// The copies that MoveFileAside made of a file of this path, newest (largest N) first.
std::vector<std::string> FilesMovedAside(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when missing
// Last modification time as local TDateTime value (days); 0 when missing.
double FileAgeDays(const std::string& path);
// Finds an existing entry whose path matches without regard to letter case, segment by
// segment ("Danfe/" and "DANFE/"); returns the path as it exists, or "" when none does.
std::string FindPathNoCase(const std::string& path);

// Names (not paths) in a directory matching a mask with "*" and "?" (case-insensitive),
// sorted; files only unless directories is set. Symbolic links are not followed into.
std::vector<std::string> ListDirectory(const std::string& dir, const std::string& mask,
                                       bool directories = false);
bool MatchesMask(const std::string& name, const std::string& mask);

// Whole file as bytes; raises EInOutError naming the path when it cannot be read.
std::string LoadFileToString(const std::string& path);
// Whole file as UTF-8 text (DecodeTextBytes): a byte-order mark selects UTF-8 or UTF-16 and is
// removed; without one, Windows-1252 is turned into UTF-8 when the text is not valid UTF-8.
std::string LoadTextFile(const std::string& path);
// Writes bytes; raises EInOutError. Written to a temporary file in the same folder and
// renamed over the target, so a failed write leaves the previous file whole. A new file
// gets mode; an existing one keeps its permissions, narrowed to mode.
void SaveStringToFile(const std::string& path, const std::string& content, unsigned mode = 0644);

// The writer behind SaveStringToFile, for content written in parts: the bytes go to a
// temporary file in the target's folder, and Commit renames it over the target (a symbolic
// link at the target is replaced, never followed); Open creates the temporary file. A
// writer destroyed without Commit, or a
// failed Commit, removes the temporary file and leaves the previous target whole. A new
// file gets mode; an existing regular file keeps its permissions, narrowed to mode. Every
// failure raises EInOutError naming the target; Reason() then holds the system's text.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const std::string& path, unsigned mode = 0644);
    ~TAtomicFileWriter();
    void Open();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    void Write(const char* data, size_t size);
    void Write(const std::string& data) { Write(data.data(), data.size()); }
    void Commit();
    const std::string& Path() const { return fPath; }
    const std::string& Reason() const { return fReason; }

private:
    [[noreturn]] void Fail(const std::string& what, int err);
    void Discard() noexcept;
    std::string fPath;
    std::string fTemp;
    std::string fReason;
    unsigned fMode = 0644;
    int fFd = -1;
};
// Appends content and then CR LF; creates the file. Raises EInOutError.
void AppendLineToFile(const std::string& path, const std::string& line);
// Appends raw bytes; false on failure (never raises: for logs of failures).
bool TryAppendToFile(const std::string& path, const std::string& content) noexcept;
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists = false);

// A private directory (mode 0700, owned by this user) below the system's temp folder
// ($TMPDIR when absolute, else /tmp), created on first use: "<tmp>/zeb-<uid>/". Checked
// at every call: one that is a link, another user's or open to others raises EInOutError.
std::string PrivateTempDir();
// A new unique private directory below PrivateTempDir(), for one call's files; the
// prefix keeps only letters, digits, ".", "_" and "-".
std::string CreateUniqueTempDir(const std::string& prefix);

uint32_t GetCurrentProcessId();
uint32_t GetCurrentThreadId();  // the kernel's thread id
uint64_t GetTickCount64();  // milliseconds, monotonic

}  // namespace zeb
