#pragma once
// The process-wide diagnostic event recorder. Events are appended as JSON lines to a local
// file in the folder the caller names; nothing is sent anywhere, and a recorder that cannot
// write simply reports false. It records only what it is given: callers decide when to
// record and never hand it secrets.
#include <mutex>
#include <string>

namespace zeb {

class TzebTelemetria {
public:
    // Appends one event (time, process, product, action, version, CNPJ) to
    // "telemetria-YYYYMMDD.jsonl" in aPasta, creating the folder when missing.
    // False when the event could not be written; never raises.
    bool Evento(const std::string& aPasta, const std::string& aCNPJ, const std::string& aProduto,
                const std::string& aAcao, const std::string& aVersao) noexcept;

    // Name of the file an event recorded now goes to, in the given folder.
    static std::string ArquivoEventos(const std::string& aPasta);

private:
    std::mutex fLock;
};

// The same recorder at every call until FreeTelemetria; a call after it makes a new one,
// so a holder that frees it leaves no other caller with a dead object.
TzebTelemetria* GetTelemetria();
void FreeTelemetria();

}  // namespace zeb
