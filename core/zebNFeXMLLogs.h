#pragma once
// Class-level readers of the request and answer logs: a log given as a file name (bare
// names are looked up in the log folder) or as its content, and the access keys of a send
// log.
#include <string>
#include <vector>

#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebNFeXMLLogs {
public:
    // The content of the log: the file aLogDir + the file-name part of a relative name when
    // it exists, else the text itself; an absolute name must exist, else
    // EzebNFeLogNotFoundException. A leading byte-order mark is dropped.
    static std::string LoadLog(const std::string& aLog, const std::string& aLogDir);
    // The same, with the failure for a missing absolute name left to aAusente (called with
    // the name; it raises).
    static std::string LoadLog(const std::string& aLog, const std::string& aLogDir,
                               void (*aAusente)(const std::string& aLog));
    // Appends the access key of every infNFe of the send log (its Id without "NFe"), in
    // document order. aPathLog: the error-log directory of the exceptions.
    static void ListaChavesLogEnv(const std::string& aLogEnv, TStringList* aListOut,
                                  const std::string& aLogDir, const std::string& aPathLog);

    // Readers of one note's documents (core/zebNFeXMLLogs_protocolos.cpp). The key must be
    // an access key (44 digits); a note or protocol is taken only when it is that key's:
    // the note by its infNFe Id, the protocol by its chNFe. "" when the log has none.
    // The signed NFe element of the key in the send log.
    static std::string AchaNFeAssinadaLogEnvio(const std::string& aIdNFe,
                                               const std::string& aLogEnvLote,
                                               const std::string& aLogDir,
                                               const std::string& aPathLog);
    // The infProt element of the key in a receipt-query log.
    static std::string AchaInfProtLogConsRec(const std::string& aIdNFe,
                                             const std::string& aLogConsRecibo,
                                             const std::string& aLogDir,
                                             const std::string& aPathLog);
    // The infProt element of the key in a note-query log or a synchronous send answer.
    static std::string AchaInfProtLogConsNF(const std::string& aIdNFe,
                                            const std::string& aLogConsNF,
                                            const std::string& aLogDir);
    // Appends the chNFe of every protNFe of the receipt-query log whose cStat is aCStat,
    // in document order.
    static void ListaChavesLogRecibo(const std::string& aLogConsRecibo, int aCStat,
                                     TStringList* aListOut, const std::string& aLogDir,
                                     const std::string& aPathLog);
    // The same for several statuses, the keys of each status in the order given.
    static void ListaChavesLogRecibo(const std::string& aLogConsRecibo,
                                     const std::vector<int>& aCStats, TStringList* aListOut,
                                     const std::string& aLogDir, const std::string& aPathLog);
};

}  // namespace zeb
