#pragma once
// Built-in request templates of the manual versions from 5.0a on: SOAP envelopes, request
// bodies, the event and voiding documents to be signed, the recipient-file wrappers and the
// signature skeleton. Each text is a Format in which "%s" (and in one template "%d") marks a
// value that the caller fills in order.
#include <string>

#include "core/zebNFeType.h"

namespace zeb {

class TNFeData;

// Three of the texts below, for the callers that use them directly.
extern const std::string C_PedidoConsultaCadastroSoap_vm60_1;  // consultaCadastro wrapper
extern const std::string C_PedidoConsultaCadastroSoap_vm60_2;  // nfeDadosMsg, no header
extern const std::string C_EnvEvento;                          // envEvento lot

// The texts of one state. The base class serves every state; a state that needs its own
// text overrides the getter in its class (only the national environment "AN" does).
class TzebNFeTemplateVersaoUF {
public:
    TzebNFeTemplateVersaoUF() = default;
    virtual ~TzebNFeTemplateVersaoUF() = default;
    TzebNFeTemplateVersaoUF(const TzebNFeTemplateVersaoUF&) = delete;
    TzebNFeTemplateVersaoUF& operator=(const TzebNFeTemplateVersaoUF&) = delete;

    virtual std::string getAssinarInutilizacao_Xml();
    virtual std::string getAssinarNota_Xml();
    virtual std::string getAssinarEvento_Xml();
    virtual std::string getCabecConsultaCadastro_Xml();
    virtual std::string getCabecConsultaNf_Xml();
    virtual std::string getCabecEnviarNota_Xml();
    virtual std::string getCancXmlDest_Xml();
    virtual std::string getConsultaDest_Soap();
    virtual std::string getConsultaDfe_Soap();
    virtual std::string getConsultaDistribuicaoDfe_Xml();
    virtual std::string getConsultaNfDestinadas_Xml();
    virtual std::string getEnvio_Soap();
    virtual std::string getEnvioXmlDest_Xml();
    virtual std::string getEventoCancelar_Xml();
    virtual std::string getEventoCancelarPedidoProrrogacao_Xml();
    virtual std::string getEventoCCe_Xml();
    virtual std::string getEventoDownloadNFe_Soap();
    virtual std::string getEventoDownloadNFe_Xml();
    virtual std::string getEventoEnvio_Xml();
    // aTagDocumento: "CNPJ" or "CPF", the element of the author's document.
    virtual std::string getEventoManifestacaoDestinatario_Xml(const std::string& aTagDocumento);
    virtual std::string getEventoPedidoProrrogacao_Xml();
    virtual std::string getEventoEpec_Xml();
    virtual std::string getEventoXmlDest_Xml();
    virtual std::string getInfInutInutilizarNf_Xml();
    virtual std::string getInutXmlDest_Xml();
    virtual std::string getManXmlEventoDest_Xml();
    virtual std::string getPedidoConsultaCadastro_Soap();
    virtual std::string getPedidoConsultaCadastro_Xml();
    virtual std::string getPedidoConsultaNf_Soap();
    virtual std::string getPedidoConsultaNf_Xml();
    virtual std::string getPedidoConsultaRecibo_Soap();
    virtual std::string getPedidoConsultaRecibo_Xml();
    virtual std::string getPedidoEnviarNfe_Soap();
    virtual std::string getPedidoEnviarNfeZip_Soap();
    virtual std::string getPedidoEnviarNota_Xml();
    virtual std::string getPedidoInutilizarNf_Soap();
    virtual std::string getPedidoInutilizarNf_Xml();
    virtual std::string getPedidoStatus_Soap();
    virtual std::string getPedidoStatus_Xml();
    virtual std::string getRespostaEventoDownloadNFe_Xml();
    virtual std::string getSignatureInfo_Xml();
    virtual std::string getEventoAtorInteressado_Xml();
    virtual std::string getEventoComprovanteEntrega_Xml();
    virtual std::string getEventoCancelaComprovanteEntrega_Xml();
    virtual std::string getConsultaGTIN_xml();
    virtual std::string getConsultaGTIN_Soap();

    // Layout version of the bodies: "3.10" for vm50a, "4.00" otherwise.
    std::string getVersaoXml() const;
    // Author's document inside the bodies: "<CNPJ>%s</CNPJ>" for vm50a, otherwise "%s"
    // (the caller passes the whole CNPJ or CPF element).
    std::string getTagDocumento() const;

    void setVersaoManual(TVersaoManual aVersaoManual) { FVersaoManual = aVersaoManual; }
    // The settings snapshot (may be null; not owned).
    void setNFeData(TNFeData* aNFeData) { FNFeData = aNFeData; }

protected:
    bool IsVm50a() const { return FVersaoManual == vm50a; }

    TVersaoManual FVersaoManual = vm60;
    TNFeData* FNFeData = nullptr;
};

// The national environment: its own status of the destination query, the download and the
// batch request.
class TzebNFeTemplateVersaoUF_AN : public TzebNFeTemplateVersaoUF {
public:
    std::string getConsultaDest_Soap() override;
    std::string getEventoDownloadNFe_Soap() override;
    std::string getPedidoEnviarNota_Xml() override;
};

// One class per state, so that a state can get its own text by overriding a getter.
#define ZEB_NFE_TEMPLATE_STATES(X)                                                          \
    X(AC) X(AL) X(AM) X(AP) X(BA) X(CE) X(DF) X(ES) X(GO) X(MA) X(MG) X(MS) X(MT) X(PA)     \
    X(PB) X(PE) X(PI) X(PR) X(RJ) X(RN) X(RO) X(RR) X(RS) X(SC) X(SE) X(SP) X(TO)
#define ZEB_NFE_TEMPLATE_STATE_CLASS(UF) \
    class TzebNFeTemplateVersaoUF_##UF : public TzebNFeTemplateVersaoUF {};
ZEB_NFE_TEMPLATE_STATES(ZEB_NFE_TEMPLATE_STATE_CLASS)
#undef ZEB_NFE_TEMPLATE_STATE_CLASS

class TzebNFeTemplates {
public:
    TzebNFeTemplates() = delete;
    // The template aNomeTemplate (any letter case) for the manual version and the state
    // (compared exactly; any other value gets the common texts). aNFeData may be null.
    // "" when the name is not a built-in template.
    static std::string LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF,
                                    const std::string& aNomeTemplate, TNFeData* aNFeData);
};

}  // namespace zeb
