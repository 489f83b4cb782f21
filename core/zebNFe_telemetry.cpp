// The telemetry hook and the names the operations report under.
#include <atomic>
#include <cstring>

#include "core/zebNFe.h"
#include "platform/nucleo/zebTelemetria.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Operations whose telemetry names differ from their method names.
const TNomeTelemetria kNomesTelemetria[] = {
    {"ConsultarCadastro", "ConsultaCadastro", "ConsultarCadastro"},
    {"CalculaChaveNFe", "CalculaChaveNFe", "CalculaChaveNFE"},
    {"AuditarXml", "AuditarXml", "AuditarXML"},
    {"PreverDanfe", "PreverDANFE", "PreverDANFE"},
    {"ExportarDanfe", "ExportarDANFE", "ExportarDANFE"},
    {"ConverteXmlParaDataSet", "ConverterXmlParaDataSet", "ConverterXmlParaDataSet"},
    {"EnviarCCe_xml", "EnviarCCe_xml", "EnviarCCe"},
};

// Components alive in the process: the last one to go releases the shared recorder.
std::atomic<int> gComponentesVivos{0};

}  // namespace

// The match is exact and case-sensitive. "AuditarXml" finds its row and yields "AuditarXML" as the
// third name, while a method outside the table reports under its own name in all three places.
TNomeTelemetria NomeTelemetria(const std::string& aMetodo) {
    for (const TNomeTelemetria& n : kNomesTelemetria)
        if (aMetodo == n.Metodo) return n;
    return {aMetodo.c_str(), aMetodo.c_str(), aMetodo.c_str()};
}

// Each call must be paired with one TelemetriaSair, or the count stops matching the live
// components.
void TzebCustomNFe::TelemetriaEntrar() { ++gComponentesVivos; }

void TzebCustomNFe::TelemetriaSair() {
    // The decrement and the test use one atomic result, so a single caller sees zero. With two
    // components leaving at once, a separate read could show zero to both and release the recorder
    // twice.
    if (--gComponentesVivos == 0) FreeTelemetria();
}

// Diagnostic mode alone is not enough: events go to a folder under the log directory, so a blank
// one turns telemetry off.
bool TzebCustomNFe::Telemetry() const {
    return FDiagnosticMode && !Trim(FDiretorioLog).empty();
}

void TzebCustomNFe::RegistrarEvento(const std::string& aPasta, const std::string& aCNPJ,
                                    const std::string& aAcao) noexcept {
    std::string motivo;
    try {
        // Success leaves here. A false result and an exception both end in a reason kept in
        // motivo, which becomes one line of the error log below.
        if (GetTelemetria()->Evento(aPasta, aCNPJ, "NFE", aAcao, GetVersao())) return;
        motivo = "o evento não foi gravado em " + aPasta;
    } catch (const Exception& e) {
        // The library's own type is caught ahead of std::exception so that the reason comes from
        // Message().
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = e.what();
    } catch (...) {
        motivo = "falha desconhecida";
    }
    AnotarLogErro("Ocorreu um problema ao enviar dados para telemetria: " + motivo);
}

void TzebCustomNFe::AnotarLogErro(const std::string& aMensagem) noexcept {
    try {
        // Without an error log folder the note goes beside the application.
        const std::string dir = FDiretorioLogErro.empty() ? ApplicationDir() : FDiretorioLogErro;
        const std::string linha =
            Format("[%s] %d - %s : %s", {FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()),
                                         GetCurrentThreadId(), ClassName(), aMensagem});
        TryAppendToFile(IncludeTrailingPathDelimiter(dir) + "nfe_exception.log", linha + "\r\n");
    } catch (...) {
        // A note of a failure never fails an operation.
    }
}

void TzebCustomNFe::SendTelemetryPing(const std::string& aNome) noexcept {
    try {
        // The switch is read on every call, so a change of mode or folder takes effect at the next
        // operation.
        if (!Telemetry()) return;
        RegistrarEvento(DiretorioLog() + "diagnosticmode/nfe/", FCNPJ, aNome);
    } catch (...) {
        // The hook never fails an operation.
    }
}

void TzebCustomNFe::SendTelemetryException(const std::string& aNome, const std::string& aClasse,
                                           const std::string& /*aMensagem*/) noexcept {
    try {
        if (!Telemetry()) return;
        const std::string pasta =
            IncludeTrailingPathDelimiter(ExpandFileName(FDiretorioLog)) + "diagnosticmode/nfe/";
        // An empty CNPJ is replaced by fourteen zeros, keeping the field at full length. The event
        // is the operation and the class joined by a dot, such as "EnviarCCe.Exception"; the
        // message text is not recorded.
        RegistrarEvento(pasta, FCNPJ.empty() ? std::string(14, '0') : FCNPJ,
                        aNome + "." + aClasse);
    } catch (...) {
        // The hook never fails an operation.
    }
}

void TzebCustomNFe::ReportarFalha(const std::string& aNome, const std::exception& e) noexcept {
    // The cast finds the real class of the failure. Standard exceptions have no ClassName(), so
    // they share the name "Exception".
    if (auto* z = dynamic_cast<const Exception*>(&e))
        SendTelemetryException(aNome, z->ClassName(), z->Message());
    else
        SendTelemetryException(aNome, "Exception", e.what());
}

}  // namespace zeb
