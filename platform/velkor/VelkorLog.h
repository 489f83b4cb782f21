#pragma once
// Request and answer logs: one file per exchange, named from a suffix and an id. A log is
// never overwritten: an existing file of that name is first moved aside.
#include <string>

namespace zeb::velkor {

// Sanitised id + "-" + sanitised suffix + ".xml"; both keep only ASCII letters, digits,
// ".", "_" and "-". Deterministic, because callers recompute the name to find the file.
std::string GetLogFileName(const std::string& aSufix, const std::string& aId);

// Writes aContent (UTF-8, as given) into aLogFolder (expanded, created when missing)
// under aFilename, or GetLogFileName(aSufix, aId) when that is empty. A file of that name
// already there is first renamed to a unique name in the same folder that still ends in
// "-<suffix>.xml" (a "~<n>" is put before the name's first "-"). Returns the full path.
// Raises EServerError for an empty folder, a file name that is not a bare name, or a
// failed write.
std::string WriteLogFile(const std::string& aContent, const std::string& aSufix,
                         const std::string& aId, const std::string& aFilename,
                         const std::string& aLogFolder);

}  // namespace zeb::velkor
