// The main component's event operations that hand over to the events component: signing
// and building the correction letter, the extension items and the event recipient files.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFe.h"
#include "events/zebNFeEventos.h"

namespace zeb {

std::string TzebNFe::AssinarCCe(const std::string& aXmlCCe) {
    return Operacao("AssinarCCe", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventos().AssinarCCe(aXmlCCe);
    });
}

void TzebNFe::AdicionarItens(const std::string& aNumItens, const std::string& aQtdeItens) {
    SendTelemetryPing("AdicionarItens");
    GetNFeEventos().ItensQuantidade().AdicionarItens(aNumItens, aQtdeItens);
}

std::string TzebNFe::MontarXmlCCe(const std::string& aChaveNFe, const std::string& aTextoCorrecao,
                                  const std::string& aDataHoraEvento, const std::string& aOrgao, int aSequenciaEvento,
                                  const std::string& aFusoHorario) {
    return Operacao("MontarXmlCCe", [&] {
        AtualizaDadosNFeEventos();
        return GetNFeEventos().MontarXmlCCe(aChaveNFe, aTextoCorrecao, aDataHoraEvento, aOrgao, aSequenciaEvento,
                                            aFusoHorario);
    });
}

// Each front door copies the settings and returns the events component's text.
#define ZEB_NFE_DESTINATARIO_EVENTO(Metodo, MetodoEventos, Depois)                                             \
    std::string TzebNFe::Metodo(const std::string& aIDEvento, const std::string& aLogEvento,                  \
                                const std::string& aLogRetEvento, const std::string& aSalvarComo) {           \
        return Operacao(#Metodo, [&] {                                                                         \
            AtualizaDadosNFeEventos();                                                                         \
            return Depois(GetNFeEventos().MetodoEventos(aIDEvento, aLogEvento, aLogRetEvento, aSalvarComo));   \
        });                                                                                                    \
    }
#define ZEB_NFE_TEXTO(x) (x)
#define ZEB_NFE_SEM_BOM(x) GetGovUtils().RemoveBOM(x)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLCCeDestinatario, GerarXMLCCeDestinatario, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLManifestoDestinatario, GerarXMLManifestoDestinatario, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLEPECDestinatario, GerarXMLEPECDestinatario, ZEB_NFE_SEM_BOM)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLAtorInteressadoDestinatario, GerarXMLDestinatarioAtorInteressado, ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLComprovanteEntregaDestinatario, GerarXMLDestinatarioComprovanteEntrega,
                            ZEB_NFE_TEXTO)
ZEB_NFE_DESTINATARIO_EVENTO(GerarXMLCancelamentoComprovanteEntregaDestinatario,
                            GerarXMLDestinatarioCancelamentoComprovanteEntrega, ZEB_NFE_TEXTO)
#undef ZEB_NFE_SEM_BOM
#undef ZEB_NFE_TEXTO
#undef ZEB_NFE_DESTINATARIO_EVENTO

}  // namespace zeb
