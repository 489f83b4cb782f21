#pragma once
// Class-level readers of the request and answer logs: a log given as a file name (bare
// names are looked up in the log folder) or as its content, and the access keys of a send
// log.
#include <string>

#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebNFeXMLLogs {
public:
    // The content of the log: the file aLogDir + the file-name part of a relative name when
    // it exists, else the text itself; an absolute name must exist, else
    // EzebNFeLogNotFoundException. A leading byte-order mark is dropped.
    static std::string LoadLog(const std::string& aLog, const std::string& aLogDir);
    // Appends the access key of every infNFe of the send log (its Id without "NFe"), in
    // document order. aPathLog: the error-log directory of the exceptions.
    static void ListaChavesLogEnv(const std::string& aLogEnv, TStringList* aListOut,
                                  const std::string& aLogDir, const std::string& aPathLog);
};

}  // namespace zeb
