/*
 * Turns a service call into a SOAP request and its reply into the answer text. A service method
 * hands Chamar a service code and a function that builds the body; Chamar finds the row in the
 * version's table, reads the address and envelope, encodes the body, posts it and unwraps the
 * reply. Derived versions differ through the table that Servicos() returns, and a table can link
 * to an older one through Estende. Configuration, communication and utility objects come from
 * outside as pointers and are checked when used.
 */
#include "core/zebNFEInterface.h"

#include <string_view>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeData.h"
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const std::string kWsdlBase = std::string(kNFeNamespace) + "/wsdl/";

// [[noreturn]] lets CalculaChaveNFe and Chamada end with this call instead of a return value.
[[noreturn]] void AbstractCall() { throw EAbstractCallError("Abstract Error"); }

std::string SecaoServidores(const TNFeData& aData) {
    switch (aData.ModoOperacao) {
        case moSVCAN: return "SVCAN";
        case moSVCRS: return "SVCRS";
        default: return aData.UF;  // moNormal, and moEPEC as the events component does
    }
}

// Serves the error text alone: a loaded list names its own file, otherwise the environment decides
// which configured name is reported.
std::string ArquivoServidores(const TNFeData& aData) {
    if (aData.ServersIni) return aData.ServersIni->FileName();
    return aData.Ambiente == akProducao ? aData.ArquivoServidoresProd : aData.ArquivoServidoresHom;
}

// "scheme://host[:port]" of a URL; the whole text when it has no path.
std::string Origem(const std::string& aUrl) {
    size_t scheme = aUrl.find("://");
    size_t path = aUrl.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return path == std::string::npos ? aUrl : aUrl.substr(0, path);
}

const TNFeTabelaServicos kSemServicos{{}, {}, false, nullptr};

// The element name of a query '//*[local-name()="name"]'; empty for any other query.
std::string_view ElementoProcurado(std::string_view aXPath) {
    constexpr std::string_view kInicio = "//*[local-name()=\"", kFim = "\"]";
    const size_t moldura = kInicio.size() + kFim.size();
    if (aXPath.size() <= moldura || aXPath.substr(0, kInicio.size()) != kInicio ||
        aXPath.substr(aXPath.size() - kFim.size()) != kFim)
        return {};
    // The prefix has 18 characters and the suffix 2: the query for retEnviNFe has 30, so 10 are
    // taken from position 18.
    const std::string_view nome = aXPath.substr(kInicio.size(), aXPath.size() - moldura);
    // A quote inside means a longer expression that merely starts and ends alike, such as two
    // joined conditions; the empty result makes the caller run the query unfiltered.
    return nome.find('"') == std::string_view::npos ? nome : std::string_view();
}

}  // namespace

TzebNFEInterface::TzebNFEInterface(TNFeData* aNFEData, TzebVelkor* aGov, TzebGovUtils* aUtils)
    : FNFEData(aNFEData), FGov(aGov), FUtils(aUtils) {}

// Without an override the table is empty, so a service call ends in the abstract-call error.
const TNFeTabelaServicos& TzebNFEInterface::Servicos() const { return kSemServicos; }

// Null is reported here at first use, since the constructor accepts it; Gov and Utils do the same
// for their pointers.
TNFeData& TzebNFEInterface::Data() const {
    if (!FNFEData) throw EzebNFeConfigException("Dados de configuração da NF-e não atribuídos", FDiretorioLogErro);
    return *FNFEData;
}
TzebVelkor& TzebNFEInterface::Gov() const {
    if (!FGov) throw EzebNFeConfigException("Objeto de comunicação não atribuído", FDiretorioLogErro);
    return *FGov;
}
TzebGovUtils& TzebNFEInterface::Utils() const {
    if (!FUtils) throw EzebNFeConfigException("Objeto de utilitários não atribuído", FDiretorioLogErro);
    return *FUtils;
}

// ---- endpoints and templates ----------------------------------------------------------------

std::string TzebNFEInterface::GetWSAddress(const std::string& aWSName, bool aValidar) {
    const TNFeData& data = Data();
    // Without a loaded list the address is empty, just as for a missing key; aValidar decides
    // whether the caller gets that empty text or an exception.
    std::string endereco =
        data.ServersIni ? data.ServersIni->ReadString(SecaoServidores(data), aWSName, "") : "";
    if (endereco.empty() && aValidar)
        throw EzebNFeAddressException("Servidor para %s não definido no arquivo: %s",
                                      {aWSName, ArquivoServidores(data)}, FDiretorioLogErro);
    return endereco;
}

std::string TzebNFEInterface::LoadTemplate(const std::string& aNome) {
    const TNFeData& data = Data();
    // From vm50a on, templates come from TzebNFeTemplates; older versions read a file from the
    // state's folder under DiretorioTemplates. An empty text counts as not found in both branches.
    if (data.VersaoManual >= vm50a) {
        std::string texto = TzebNFeTemplates::LoadTemplate(data.VersaoManual, data.UF, aNome, FNFEData);
        if (texto.empty())
            throw EzebTemplateNotFoundException("Template não encontrado: %s", {aNome}, FDiretorioLogErro);
        return texto;
    }
    std::string arquivo = Utils().ExpandPath(data.DiretorioTemplates + data.UF + "/") + aNome;
    std::string texto = FileExists(arquivo) ? Utils().RemoveAccents(Utils().LoadFromFile(arquivo)) : "";
    if (texto.empty())
        throw EzebTemplateNotFoundException("Arquivo de template não encontrado: %s", {arquivo},
                                            FDiretorioLogErro);
    return texto;
}

std::string TzebNFEInterface::GetSignatureInfo() { return LoadTemplate("signature_info.xml"); }

std::string TzebNFEInterface::Escape(const std::string& aTexto) { return Utils().Escape(aTexto); }

std::string TzebNFEInterface::LimparXML(const std::string& aXml) {
    static const std::string kDeclaracao = "<?xml version=\"1.0\"?>";
    // Without the declaration and a line break there is nothing to remove and nothing to copy twice.
    if (FindMarkup(aXml, kDeclaracao) == std::string::npos && aXml.find("\r\n") == std::string::npos)
        return aXml;
    // Line breaks are removed as CR LF pairs; a lone LF stays.
    return ReplaceAll(StringReplace(aXml, kDeclaracao, "", 0), "\r\n", "");
}

// ---- request bodies ------------------------------------------------------------------------

std::string TzebNFEInterface::GetPedido_Status() {
    return Format(LoadTemplate("pedido_status.xml"), {Data().AmbienteStr, Data().LocalCode});
}
std::string TzebNFEInterface::GetPedido_CancelarNF(const std::string& aCancelamentoAssinado) {
    // Cleaned after the insertion, because the signed text may bring its own declaration, which
    // XML does not allow inside a document.
    return LimparXML(Format(LoadTemplate("pedido_cancelarnf.xml"), {aCancelamentoAssinado}));
}
std::string TzebNFEInterface::GetPedido_ConsultarNF(const std::string& aNotaID) {
    return Format(LoadTemplate("pedido_consultanf.xml"), {Data().AmbienteStr, aNotaID});
}
std::string TzebNFEInterface::GetPedido_ConsultaRecibo(const std::string& aNumRecibo) {
    return Format(LoadTemplate("pedido_consultarecibo.xml"), {Data().AmbienteStr, aNumRecibo});
}
std::string TzebNFEInterface::GetPedido_InutilizarNF(const std::string& aInutilizacaoAssinado) {
    return LimparXML(Format(LoadTemplate("pedido_inutilizarnf.xml"), {aInutilizacaoAssinado}));
}
std::string TzebNFEInterface::GetPedido_ConsultaCadastro(const std::string& aUF,
                                                         const std::string& aXmlDocumento) {
    return Format(LoadTemplate("pedido_consultacadastro.xml"), {aUF, aXmlDocumento});
}
std::string TzebNFEInterface::GetPedido_ConsultaGTIN(const std::string& aGTIN) {
    return Format(LoadTemplate("consulta_gtin.xml"), {aGTIN});
}

// ---- services ------------------------------------------------------------------------------

std::string TzebNFEInterface::CalculaChaveNFe(const std::string& aDtEmissao, const std::string& aUF,
                                              const std::string& aCNPJCPF, const std::string& aModelo,
                                              const std::string& aSerie, const std::string& aNRNota,
                                              const std::string& aCodSistema,
                                              const std::string& aTpEmis) {
    // Stops at the first table whose flag is set; for version 6.0 that is the 4.0 table, two links
    // on. CalculaChave takes aTpEmis before aCodSistema, the reverse of this method's order.
    for (const TNFeTabelaServicos* t = &Servicos(); t; t = t->Estende)
        if (t->CalculaChave)
            return CalculaChave(aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis,
                                aCodSistema, "");
    AbstractCall();
}

std::string TzebNFEInterface::StatusDoServico() {
    return Chamar(nsStatusDoServico, [&] { return GetPedido_Status(); });
}
std::string TzebNFEInterface::CancelarNF(const std::string& aCancelamentoAssinado) {
    return Chamar(nsCancelarNF, [&] { return GetPedido_CancelarNF(aCancelamentoAssinado); });
}
std::string TzebNFEInterface::ConsultarNF(const std::string& aNotaID) {
    return Chamar(nsConsultarNF, [&] { return GetPedido_ConsultarNF(aNotaID); });
}
std::string TzebNFEInterface::InutilizarNF(const std::string& aInutilizacaoAssinada) {
    return Chamar(nsInutilizarNF, [&] { return GetPedido_InutilizarNF(aInutilizacaoAssinada); });
}
std::string TzebNFEInterface::EnviarNF(const std::string&, const std::string& aLoteNotas,
                                       bool aCompactado) {
    // The batch is the body as it stands, without a body template; the first parameter is not
    // used. Plain and compressed sending are separate services, so a version chooses the encoding
    // in its table.
    return Chamar(aCompactado ? nsEnviarNFZip : nsEnviarNF, [&] { return aLoteNotas; });
}
std::string TzebNFEInterface::EnviarNFSincrono(const std::string&, const std::string& aLoteNota,
                                               bool aCompactado) {
    // Tables without these rows, such as that of 4.0, make this raise the abstract-call error.
    return Chamar(aCompactado ? nsEnviarNFSincronoZip : nsEnviarNFSincrono, [&] { return aLoteNota; });
}
std::string TzebNFEInterface::ConsultarRecibo(const std::string& aNumRecibo) {
    return Chamar(nsConsultarRecibo, [&] { return GetPedido_ConsultaRecibo(aNumRecibo); });
}
std::string TzebNFEInterface::ConsultarCadastro(const std::string& aUF, const std::string& aXMLDocumento) {
    return Chamar(nsConsultarCadastro, [&] { return GetPedido_ConsultaCadastro(aUF, aXMLDocumento); });
}
std::string TzebNFEInterface::ConsultarGTIN(const std::string& aGTIN) {
    return Chamar(nsConsultarGTIN, [&] { return GetPedido_ConsultaGTIN(aGTIN); });
}

// ---- the call --------------------------------------------------------------------------------

const TNFeChamada& TzebNFEInterface::Chamada(TNFeServico aServico,
                                             const TNFeTabelaServicos*& aTabela) const {
    // Searches the version's own rows first, then the linked tables, and leaves aTabela at the
    // table that held the row, because the reply is unwrapped with that table's list. A row bound
    // to one version fits just when Data() carries that version.
    for (aTabela = &Servicos(); aTabela; aTabela = aTabela->Estende)
        for (const TNFeChamada& c : aTabela->Chamadas)
            if (c.Servico == aServico &&
                (c.VersaoSnapshot == kQualquerVersao || c.VersaoSnapshot == Data().VersaoManual))
                return c;
    AbstractCall();
}

std::string TzebNFEInterface::Corpo(const TNFeChamada& aChamada, const std::string& aCorpo) {
    switch (aChamada.Corpo) {
        case ncTexto: return aCorpo;
        case ncEscapado: return Escape(aCorpo);
        case ncGZipBase64: return Utils().EncodeBase64(Utils().GZipString(Escape(aCorpo)));
        case ncBase64Gz: return Utils().CompressBase64Gz(Escape(aCorpo));
    }
    return aCorpo;
}

std::string TzebNFEInterface::Acao(const TNFeChamada& aChamada, const std::string& aEndereco) const {
    std::string acao = aChamada.Acao;
    // An action starting with a slash is joined to the endpoint's origin, as for the GTIN query;
    // others are joined to the namespace base.
    return StartsStr("/", acao) ? Origem(aEndereco) + acao : kWsdlBase + acao;
}

std::string TzebNFEInterface::Chamar(TNFeServico aServico, const std::function<std::string()>& aCorpo) {
    const TNFeTabelaServicos* tabela = nullptr;
    const TNFeChamada& chamada = Chamada(aServico, tabela);
    // Address and envelope are fetched before aCorpo() builds the body, so a missing server entry
    // or envelope raises before that work is done.
    std::string endereco = GetWSAddress(chamada.Chave, true);
    std::string envelope = LoadTemplate(chamada.Envelope);
    std::string corpo = Corpo(chamada, aCorpo());
    // Envelopes with ComCUF take the state code first and the body second; the others take the
    // body alone, so flag and template have to agree.
    envelope = chamada.ComCUF ? Format(envelope, {Data().LocalCode, corpo}) : Format(envelope, {corpo});
    std::string resposta = Gov().PostSOAP(endereco, envelope, Acao(chamada, endereco),
                                          chamada.Resultado, kWsdlBase + chamada.Servidor);
    return NFe_DesenveloparSOAP(resposta, tabela->Desenvelopar);
}

std::string TzebNFEInterface::NFe_DesenveloparSOAP(const std::string& aReply,
                                                   std::span<const char* const> aXPaths) {
    // Tables without queries, such as that of 4.0, hand over the reply as PostSOAP returned it.
    if (aXPaths.empty()) return aReply;
    try {
        const nfeutils::TRegistroXPath documento(Utils(), aReply);  // one parse for every query
        // The soap prefix is bound to the namespace that GetXMLNamespace finds in the reply, so
        // the body query does not fix one SOAP namespace.
        std::string ns = Format("xmlns:soap=\"%s\"", {Utils().GetXMLNamespace(aReply)});
        for (const char* xpath : aXPaths) {
            // An element's name is written out in its tags (the server reads every text as
            // UTF-8): a text that never holds the name has no such element, and the query
            // is not run.
            const std::string_view nome = ElementoProcurado(xpath);
            // A 5.0a status reply holding none of the four names skips four queries and goes
            // straight to the body query, which has no name to test. A name that appears merely as
            // text passes this filter, and the query then decides.
            if (!nome.empty() && aReply.find(nome) == std::string::npos) continue;
            std::string node;
            if (Utils().XPathSelectSingleNode(aReply, xpath, node, ns, false)) return node;
        }
    } catch (const std::exception&) {
        // an answer that cannot be read is handed back as it came
    }
    // Also reached when no query selected a node, so callers may receive the whole envelope.
    return aReply;
}

}  // namespace zeb
