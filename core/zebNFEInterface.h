#pragma once
// Base of the web-service objects, one class per manual version: the request bodies, the
// endpoint lookup in the server list, the templates, and one generic service call driven by
// the version's operations table (endpoint key, envelope, body form, SOAP action, result
// element, namespace, unwrapping of the answer).
#include <functional>
#include <span>
#include <string>

#include "core/zebNFeType.h"

namespace zeb {

class TNFeData;
class TzebVelkor;
class TzebGovUtils;

// The services of the web-service objects; the compressed sends are services of their own.
enum TNFeServico {
    nsStatusDoServico, nsCancelarNF, nsConsultarNF, nsInutilizarNF, nsEnviarNF, nsEnviarNFZip,
    nsEnviarNFSincrono, nsEnviarNFSincronoZip, nsConsultarRecibo, nsConsultarCadastro,
    nsConsultarGTIN
};

// How the request body is placed into the envelope.
enum TNFeCorpo {
    ncTexto,       // as built
    ncEscapado,    // through the utility object's Escape
    ncGZipBase64,  // escaped, gzip-compressed, then Base64
    ncBase64Gz     // escaped, then the utility object's CompressBase64Gz
};

// One row of an operations table.
struct TNFeChamada {
    TNFeServico Servico;
    int VersaoSnapshot;    // the snapshot's VersaoManual the row is for; -1 for any
    const char* Chave;     // service name in the server list
    const char* Envelope;  // template of the SOAP envelope
    bool ComCUF;           // the envelope takes the state code before the body
    TNFeCorpo Corpo;
    // SOAP action after "http://www.portalfiscal.inf.br/nfe/wsdl/"; one starting with "/"
    // is a path on the endpoint's own scheme and host.
    const char* Acao;
    const char* Resultado;  // result element
    const char* Servidor;   // target namespace after the same WSDL base
};

// The operations table of a manual version. Services it does not list come from the table
// it extends, with that table's unwrapping.
struct TNFeTabelaServicos {
    std::span<const TNFeChamada> Chamadas;
    // XPath queries tried on the reply, in order; the first node found is the answer.
    // Empty: the reply is returned as posted.
    std::span<const char* const> Desenvelopar;
    bool CalculaChave;  // the version computes access keys
    const TNFeTabelaServicos* Estende;
};

inline constexpr int kQualquerVersao = -1;

class TzebNFEInterface {
public:
    // The three objects are borrowed, never freed here.
    TzebNFEInterface(TNFeData* aNFEData, TzebVelkor* aGov, TzebGovUtils* aUtils);
    virtual ~TzebNFEInterface() = default;
    TzebNFEInterface(const TzebNFEInterface&) = delete;
    TzebNFEInterface& operator=(const TzebNFEInterface&) = delete;

    void SetNFEData(TNFeData* aNFeData) { FNFEData = aNFeData; }
    void SetDiretorioLogErro(const std::string& aDir) { FDiretorioLogErro = aDir; }
    void SetOnGetValidCertificate(TOnGetValidCertificateNFe aEvent) {
        FOnGetValidCertificate = std::move(aEvent);
    }

    // The endpoint of a service for the snapshot's state (or contingency section). Empty
    // when absent, or EzebNFeAddressException when aValidar.
    std::string GetWSAddress(const std::string& aWSName, bool aValidar);
    // A request template: a file of the template directory's state folder before manual
    // version 5.0a, the built-in text from then on. EzebTemplateNotFoundException when
    // there is none, or it is empty.
    std::string LoadTemplate(const std::string& aNome);
    std::string GetSignatureInfo();
    std::string Escape(const std::string& aTexto);
    // Without the first exact "<?xml version="1.0"?>" and without any CR LF pair.
    static std::string LimparXML(const std::string& aXml);

    // ---- request bodies ----
    virtual std::string GetPedido_Status();
    virtual std::string GetPedido_CancelarNF(const std::string& aCancelamentoAssinado);
    virtual std::string GetPedido_ConsultarNF(const std::string& aNotaID);
    virtual std::string GetPedido_ConsultaRecibo(const std::string& aNumRecibo);
    virtual std::string GetPedido_InutilizarNF(const std::string& aInutilizacaoAssinado);
    virtual std::string GetPedido_ConsultaCadastro(const std::string& aUF,
                                                   const std::string& aXmlDocumento);
    virtual std::string GetPedido_ConsultaGTIN(const std::string& aGTIN);

    // ---- services: EAbstractCallError where the version does not provide them ----
    virtual std::string CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                        const std::string& aCNPJCPF, const std::string& aModelo,
                                        const std::string& aSerie, const std::string& aNRNota,
                                        const std::string& aCodSistema,
                                        const std::string& aTpEmis);
    virtual std::string StatusDoServico();
    virtual std::string CancelarNF(const std::string& aCancelamentoAssinado);
    virtual std::string ConsultarNF(const std::string& aNotaID);
    virtual std::string InutilizarNF(const std::string& aInutilizacaoAssinada);
    // aNumLote is not used by the request.
    virtual std::string EnviarNF(const std::string& aNumLote, const std::string& aLoteNotas,
                                 bool aCompactado);
    virtual std::string EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota,
                                         bool aCompactado);
    virtual std::string ConsultarRecibo(const std::string& aNumRecibo);
    virtual std::string ConsultarCadastro(const std::string& aUF, const std::string& aXMLDocumento);
    virtual std::string ConsultarGTIN(const std::string& aGTIN);

protected:
    // The version's operations table; the base's lists nothing.
    virtual const TNFeTabelaServicos& Servicos() const;

    // One service call: finds the row, looks up the endpoint, builds the body (aCorpo) and
    // the envelope, posts, and unwraps the reply as the row's table says.
    std::string Chamar(TNFeServico aServico, const std::function<std::string()>& aCorpo);
    // The first node that one of the queries finds in the reply, or the reply unchanged;
    // never raises.
    std::string NFe_DesenveloparSOAP(const std::string& aReply, std::span<const char* const> aXPaths);

    TNFeData& Data() const;
    TzebVelkor& Gov() const;
    TzebGovUtils& Utils() const;

    TNFeData* FNFEData;
    TOnGetValidCertificateNFe FOnGetValidCertificate;  // kept for the HTTP transport
    std::string FDiretorioLogErro;
    TzebVelkor* FGov;
    TzebGovUtils* FUtils;

private:
    const TNFeChamada& Chamada(TNFeServico aServico, const TNFeTabelaServicos*& aTabela) const;
    std::string Corpo(const TNFeChamada& aChamada, const std::string& aCorpo);
    std::string Acao(const TNFeChamada& aChamada, const std::string& aEndereco) const;
};

}  // namespace zeb
