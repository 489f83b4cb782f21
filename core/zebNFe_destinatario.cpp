// The recipient files of notes (nfeProc): written after an authorising answer (receipt
// query, synchronous send, note query) from the send log that the note's index file names,
// and built on request from a send log and an answer.
#include "core/zebNFe.h"
#include "core/zebNFeXMLLogs.h"
#include "core/zebNFeXmlDestinatario.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// A builder with the component's template and folders.
void Preparar(TzebNFe& aNFe, TzebNFeXmlDestinatario& aBuilder) {
    aBuilder.SetTemplate(aNFe.LoadTemplate("envioxml_dest.xml"));
    aBuilder.SetDiretorioXmlDestinatario(IncludeTrailingPathDelimiter(aNFe.DiretorioXmlDestinatario()));
    aBuilder.SetDiretorioLog(IncludeTrailingPathDelimiter(aNFe.DiretorioLog()));
    aBuilder.SetSalvarLogsEmDisco(aNFe.SalvarLogsEmDisco());
}

// The builder announces the files it writes through the component's event.
void Anunciar(TzebNFe& aNFe, TzebNFeXmlDestinatario& aBuilder) {
    aBuilder.OnXmlDestinatario = [&aNFe](const std::string& aArquivo) {
        if (aNFe.OnXmlDestinatario) aNFe.OnXmlDestinatario(aArquivo);
    };
}

}  // namespace

void TzebNFe::GerarXMLDestinatario(const std::string& aChave, const std::string& aLogResposta) {
    Operacao("GerarXMLDestinatario", [&] {
        TzebNFeXmlDestinatario b;
        Preparar(*this, b);
        Anunciar(*this, b);
        b.SetLogConsChave(b.DiretorioLog() + aLogResposta);
        b.SetSalvarComo(b.DiretorioXmlDestinatario() + aChave + "-nfe.xml");
        // Nothing happens unless the key (checked to be one) has an index file.
        b.GerarXmlDestinatario(aChave, DiretorioLogErro());
    });
}

void TzebNFe::GerarXmlDestinatarioNFsAprovadas(const std::string& aNumRecibo,
                                               const std::string& aLogResposta) {
    TzebNFeXmlDestinatario b;
    Preparar(*this, b);
    Anunciar(*this, b);
    b.SetLogConsRec(b.DiretorioLog() + aLogResposta);
    b.GerarXmlDestinatario(aNumRecibo, DiretorioLogErro());
}

void TzebNFe::GerarDestinatarioDaResposta(const std::string& aOperacao,
                                          const std::function<void()>& aGerar) noexcept {
    try {
        aGerar();
    } catch (const EzebException& e) {
        ReportarFalha(aOperacao, e);  // its line is in the exception log since its creation
    } catch (const std::exception& e) {
        const auto* z = dynamic_cast<const Exception*>(&e);
        try {
            const EzebNFeXmlDestinatario falha("O XML do destinatário não foi gerado: %s",
                                               {z ? z->Message() : std::string(e.what())},
                                               DiretorioLogErro());
            ReportarFalha(aOperacao, falha);
        } catch (...) {
        }
    } catch (...) {
    }
}

std::string TzebNFe::GerarXMLEnvioDestinatario(const std::string& aIdNFe, const std::string& aLogEnvLote,
                                               const std::string& aLogConsReciboOuChave,
                                               const std::string& aSalvarComo) {
    return Operacao("GerarXMLEnvioDestinatario", [&] {
        TzebNFeXmlDestinatario b;
        UpdateNFeData();
        if (aLogConsReciboOuChave.empty())
            throw EzebCheckParams("Log de consulta de Recibo não informado", DiretorioLogErro());
        Preparar(*this, b);
        b.SetChaveNFe(aIdNFe);
        b.SetLogEnvio(TzebNFeXMLLogs::LoadLog(aLogEnvLote, b.DiretorioLog()));
        const std::string consulta =
            UpperCase(TzebNFeXMLLogs::LoadLog(aLogConsReciboOuChave, b.DiretorioLog()));
        if (consulta.find("RETCONSRECINFE") != std::string::npos)
            b.SetLogConsRec(aLogConsReciboOuChave);
        else if (consulta.find("RETCONSSITNFE") != std::string::npos ||
                 consulta.find("RETENVINFE") != std::string::npos)
            b.SetLogConsChave(aLogConsReciboOuChave);
        b.SetSalvarComo(aSalvarComo);
        return GetGovUtils().RemoveBOM(b.GerarXmlDestinatario());
    });
}

}  // namespace zeb
