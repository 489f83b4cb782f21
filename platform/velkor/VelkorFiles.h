#pragma once
// Files and folders of the server's utility object. Paths go through the runtime's one
// expansion routine; failures raise EServerError naming the path.
#include <string>

namespace zeb::velkor {

// Absolute path (zeb::ExpandFileName): a relative path is taken from the base directory;
// an empty path stays empty.
std::string ExpandPath(const std::string& aPath);
// Separators normalised ("\" -> "/"); an existing folder gets a trailing "/", so that a
// file name can be appended directly.
std::string FixSlash(const std::string& aPath);
// The whole file as UTF-8 text (byte-order mark removed, Windows-1252 recognised).
std::string LoadFromFile(const std::string& aFilename);
// The file decoded as UTF-8 (byte-order mark removed, invalid sequences as U+FFFD).
std::string LoadFromFileUTF8(const std::string& aFilename);
// Writes the text as UTF-8 without byte-order mark, atomically (a temporary file in the
// same folder renamed over the target).
void SaveToFile(const std::string& aContent, const std::string& aFilename);
void SaveToFileUtf8(const std::string& aContent, const std::string& aFilename);
// Appends the text and a line end; creates the file when missing.
void AppendToFile(const std::string& aContent, const std::string& aFilename);
// System folders by number: 1 is this user's private temporary folder (mode 0700, owner
// and mode checked). Other numbers raise EServerError.
std::string GetSpecialDirectories(int aFolder);
// The base directory (where the executable's directory stood), with trailing "/".
std::string GetActualDir();
// The state of a file or folder (modification time, size, inode) as a text that changes
// when it is rewritten, replaced or, for a folder, gains or loses an entry; "" when missing.
std::string FileStamp(const std::string& aPath);

}  // namespace zeb::velkor
