#pragma once
// Readers of the request and answer logs: a log given as a file name (bare names are looked
// up in the log folder) or as its content, and the access keys of a send log. The
// class-level readers read the log afresh on each call; an object reads each log once and
// keeps its notes and protocols indexed by key (a build of several notes on the same logs).
#include <map>
#include <string>
#include <utility>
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

    // The same four readers on the logs this object has read: each log (by the name or
    // content given, and the folder) is loaded and parsed on its first use only; a failure
    // to read it is not kept, so the next use reads it again. Results and failures are
    // those of the class-level readers, as long as the logs do not change meanwhile.
    std::string NFeAssinada(const std::string& aIdNFe, const std::string& aLogEnvLote,
                            const std::string& aLogDir, const std::string& aPathLog);
    std::string InfProtDoRecibo(const std::string& aIdNFe, const std::string& aLogConsRecibo,
                                const std::string& aLogDir, const std::string& aPathLog);
    std::string InfProtDaConsulta(const std::string& aIdNFe, const std::string& aLogConsNF,
                                  const std::string& aLogDir);
    void ChavesDoRecibo(const std::string& aLogConsRecibo, const std::vector<int>& aCStats,
                        TStringList* aListOut, const std::string& aLogDir, const std::string& aPathLog);
    // Drops every log read: the next use reads the logs as they are then.
    void Esquecer() noexcept;

private:
    using TChaveLog = std::pair<std::string, std::string>;  // folder, log name or content
    // The signed notes of a send log: the markup of the first NFe of each infNFe Id, when
    // each NFe has one infNFe with an Id and holds no other NFe; otherwise (Log set) the
    // log itself, asked per key.
    struct TNotas {
        std::map<std::string, std::string> PorId;
        std::string Log;
    };
    // The infProt elements below a protNFe of an answer log, in document order, each with
    // the text of its first cStat and chNFe; by key, the first whose chNFe (any) is the key.
    struct TProtocolos {
        struct TProtocolo {
            std::string InfProt, CStat, ChNFe;
        };
        std::vector<TProtocolo> Todos;
        std::map<std::string, size_t> PorChave;
        std::string InfProtDaChave(const std::string& aChave) const;
    };
    const TNotas& Notas(const std::string& aLog, const std::string& aLogDir, const std::string& aPathLog);
    const TProtocolos& Protocolos(const std::string& aLog, const std::string& aLogDir);

    std::map<TChaveLog, TNotas> fNotas;
    std::map<TChaveLog, TProtocolos> fProtocolos;
};

}  // namespace zeb
