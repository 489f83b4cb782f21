/*
 * Writes each event as one JSON line at the end of a file named after the current local day.
 * Evento checks the folder, creates it if needed, then adds the text from EventLine to the path
 * from ArquivoEventos in a single append. Two locks do separate work: the recorder's own one
 * orders the writes, while the global one guards only the creation and release of the shared
 * recorder.
 */
#include "platform/nucleo/zebTelemetria.h"

#include <memory>

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

std::mutex gInstanceLock;
std::unique_ptr<TzebTelemetria> gInstance;

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : EnsureUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00" + IntToHex(c, 2);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string EventLine(const std::string& cnpj, const std::string& produto, const std::string& acao,
                      const std::string& versao) {
    return "{\"time\":" + JsonString(FormatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz", Now())) +
           ",\"pid\":" + IntToStr(GetCurrentProcessId()) + ",\"thread\":" + IntToStr(GetCurrentThreadId()) +
           ",\"product\":" + JsonString(produto) + ",\"action\":" + JsonString(acao) +
           ",\"version\":" + JsonString(versao) + ",\"cnpj\":" + JsonString(cnpj) + "}\n";
}

}  // namespace

std::string TzebTelemetria::ArquivoEventos(const std::string& aPasta) {
    return IncludeTrailingPathDelimiter(FixPathDelimiters(aPasta)) + "telemetria-" +
           FormatDateTime("yyyymmdd", Now()) + ".jsonl";
}

bool TzebTelemetria::Evento(const std::string& aPasta, const std::string& aCNPJ, const std::string& aProduto,
                            const std::string& aAcao, const std::string& aVersao) noexcept {
    try {
        if (Trim(aPasta).empty()) return false;
        // Held until the append ends, so lines from two threads do not mix.
        std::lock_guard<std::mutex> guard(fLock);
        std::string folder = FixPathDelimiters(aPasta);
        if (!DirectoryExists(folder) && !ForceDirectories(folder, 0700)) return false;
        return TryAppendToFile(ArquivoEventos(folder), EventLine(aCNPJ, aProduto, aAcao, aVersao));
    } catch (...) {
        return false;
    }
}

TzebTelemetria* GetTelemetria() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    if (!gInstance) gInstance = std::make_unique<TzebTelemetria>();
    return gInstance.get();
}

void FreeTelemetria() {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    gInstance.reset();
}

}  // namespace zeb
