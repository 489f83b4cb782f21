/*
 * Assembles XML texts from small string helpers and hands them out by name. LoadTemplate picks a
 * provider object for the state, gives it the manual version and the settings, lower-cases the
 * template name and calls the getter that the table holds for it. The getters nest the markup
 * helpers from the inside out, yet the caller fills the slots in the order of the finished text,
 * so a slot in an attribute comes before those in the element's content. Many getters branch on
 * vm50a, and the branch can change how many values the caller has to supply.
 */
#include "core/zebNFeTemplates.h"

#include <functional>
#include <map>
#include <memory>

#include "core/zebNFeData.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Strings at namespace scope are initialised in file order, and the C_ texts further down already
// use Wsdl, Nfe and Soap12Attrs at that time, so these constants must stay above them.
const std::string kNFe = kNFeNamespace;
const std::string kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const std::string kXsd = "http://www.w3.org/2001/XMLSchema";
// Ends in "#" because it serves twice: whole as the namespace of Signature, and as the stem of
// algorithm names such as kDsig + "sha1".
const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

std::string Wsdl(const std::string& service) { return kNFe + "/wsdl/" + service; }

// ---- markup ------------------------------------------------------------------------------

std::string Decl(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}
std::string Attr(const std::string& name, const std::string& value) {
    // Starts with a space so that results can be chained and put straight after an element name.
    // The value is not escaped, so it must not contain a quote, a less-than sign or a bare
    // ampersand.
    return " " + name + "=\"" + value + "\"";
}
std::string El(const std::string& name, const std::string& content, const std::string& attrs = "") {
    // Content goes in as it stands, which is what lets calls nest. Empty content still gives an
    // opening and a closing tag, whereas Empty writes the self-closing form.
    return "<" + name + attrs + ">" + content + "</" + name + ">";
}
std::string Empty(const std::string& name, const std::string& attrs = "") {
    return "<" + name + attrs + "/>";
}
std::string Nfe(const std::string& versao) { return Attr("xmlns", kNFe) + Attr("versao", versao); }
std::string Param(const std::string& name) { return El(name, "%s"); }

// ---- SOAP envelopes ----------------------------------------------------------------------

std::string Soap12Attrs(const std::string& prefix) {
    return Attr("xmlns:xsi", kXsi) + Attr("xmlns:xsd", kXsd) + Attr("xmlns:" + prefix, kSoap12);
}
std::string CabecMsg(const std::string& service, const std::string& versaoDados) {
    // Leaves cUF open and fixes versaoDados. That version belongs to the service and can differ
    // from getVersaoXml: for vm50a RecepcaoEvento gets "1.00" and CadConsultaCadastro2 "2.00",
    // while the layout version is "3.10".
    return El("nfeCabecMsg", Param("cUF") + El("versaoDados", versaoDados), Attr("xmlns", Wsdl(service)));
}

// (cUF, body) in a header and a body element B of the service, prefix P.
std::string WithHeader(const std::string& p, const std::string& service, const std::string& versaoDados,
                  const std::string& body = "nfeDadosMsg") {
    return Decl("utf-8") +
           El(p + ":Envelope",
              El(p + ":Header", CabecMsg(service, versaoDados)) +
                  El(p + ":Body", El(body, "%s", Attr("xmlns", Wsdl(service)))),
              Soap12Attrs(p));
}
std::string DadosMsg(const std::string& service) {
    return El("nfeDadosMsg", "%s", Attr("xmlns", Wsdl(service)));
}
// (cUF, body), prefix soap.
std::string SoapWithHeader(const std::string& service, const std::string& versaoDados) {
    return Decl("utf-8") + El("soap:Envelope",
                              El("soap:Header", CabecMsg(service, versaoDados)) +
                                  El("soap:Body", DadosMsg(service)),
                              Attr("xmlns:soap", kSoap12));
}
// (body) with an empty header.
std::string SoapEmptyHeader(const std::string& service) {
    return Decl("utf-8") + El("soap:Envelope", El("soap:Header", "") + El("soap:Body", DadosMsg(service)),
                              Attr("xmlns:soap", kSoap12));
}
// (body), the service's namespace bound to prefix Q; no declaration.
std::string Prefixed(const std::string& q, const std::string& service) {
    // The prefix is bound on the envelope and used on nfeDadosMsg alone, so the service namespace
    // is not a default that the inserted document would inherit.
    return El("soap:Envelope", Empty("soap:Header") + El("soap:Body", El(q + ":nfeDadosMsg", "%s")),
              Attr("xmlns:soap", kSoap12) + Attr("xmlns:" + q, Wsdl(service)));
}
// (body) inside nfeDadosMsg inside the operation element O.
std::string InOperation(const std::string& operation, const std::string& service, bool header) {
    // nfeDadosMsg has no xmlns of its own and inherits the one declared on the operation element.
    // With header false the Header element is left out altogether instead of being written empty.
    return Decl("utf-8") +
           El("soap12:Envelope",
              (header ? El("soap12:Header", "") : "") +
                  El("soap12:Body", El(operation, Param("nfeDadosMsg"), Attr("xmlns", Wsdl(service)))),
              Soap12Attrs("soap12"));
}
// (body) in the body element B, no header.
std::string BodyOnly(const std::string& encoding, const std::string& service, const std::string& body) {
    return Decl(encoding) +
           El("soap12:Envelope", El("soap12:Body", El(body, "%s", Attr("xmlns", Wsdl(service)))),
              Soap12Attrs("soap12"));
}

// ---- event documents ---------------------------------------------------------------------

// infEvento(Id)[cOrgao, tpAmb, author, chNFe, dhEvento, tpEvento, nSeqEvento, verEvento,
// detEvento[descEvento, detail]].
std::string InfEvento(const std::string& autor, const std::string& detalhe,
                      const std::string& descEvento = "%s", const std::string& tpEvento = "%s",
                      const std::string& cOrgao = "%s", const std::string& nSeqEvento = "%s") {
    // A parameter left at its default "%s" stays a slot; a fixed value removes that slot and
    // shortens the caller's argument list. With only descEvento fixed the order is Id, cOrgao,
    // tpAmb, author, chNFe, dhEvento, tpEvento, nSeqEvento, then the values of the detail. Id
    // leads because it sits in the opening tag, although El receives it last. No xmlns is written,
    // so the namespace comes from the evento element around it.
    return El("infEvento",
              El("cOrgao", cOrgao) + Param("tpAmb") + autor + Param("chNFe") + Param("dhEvento") +
                  El("tpEvento", tpEvento) + El("nSeqEvento", nSeqEvento) + El("verEvento", "1.00") +
                  El("detEvento", El("descEvento", descEvento) + detalhe, Attr("versao", "1.00")),
              Attr("Id", "%s"));
}
// Makes one slot per name in list order, so reordering the names also reorders the values that the
// caller must pass.
std::string Params(std::initializer_list<const char*> names) {
    std::string out;
    for (const char* n : names) out += Param(n);
    return out;
}
std::string Autor(const std::string& fields) { return Params({"cOrgaoAutor", "tpAutor", "verAplic"}) + fields; }

// Adjacent literals are joined with nothing between them, hence the space at the end of each piece
// but the last. The text becomes part of a template, so a percent sign in it would be read as a
// slot.
const char kCondUso[] =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// ---- the table of names ------------------------------------------------------------------

using T = TzebNFeTemplateVersaoUF;
using TGetter = std::function<std::string(T&)>;

// Wraps a getter that has no parameters. A call through the member pointer still dispatches
// virtually, so an override in the state's class is the one that runs. A getter with an argument
// needs its own lambda, as the two evento_manifestacaodestinatario entries show.
template <std::string (T::*Getter)()>
TGetter G() {
    return [](T& t) { return (t.*Getter)(); };
}

// Keys must be in lower case, because LoadTemplate lower-cases the requested name before it
// searches. Names may share a getter: the five from evento_envio.xml to
// envio_manifestacaodestinatario.xml give the same text.
const std::map<std::string, TGetter>& Getters() {
    static const std::map<std::string, TGetter> table = {
        {"pedido_status.soap", G<&T::getPedidoStatus_Soap>()},
        {"pedido_enviarnfe.soap", G<&T::getPedidoEnviarNfe_Soap>()},
        {"pedido_enviarnfezip.soap", G<&T::getPedidoEnviarNfeZip_Soap>()},
        {"pedido_consultarecibo.soap", G<&T::getPedidoConsultaRecibo_Soap>()},
        {"pedido_consultanf.soap", G<&T::getPedidoConsultaNf_Soap>()},
        {"pedido_inutilizarnf.soap", G<&T::getPedidoInutilizarNf_Soap>()},
        {"pedido_consultacadastro.soap", G<&T::getPedidoConsultaCadastro_Soap>()},
        {"envio.soap", G<&T::getEnvio_Soap>()},
        {"consulta_dest.soap", G<&T::getConsultaDest_Soap>()},
        {"evento_downloadnfe.soap", G<&T::getEventoDownloadNFe_Soap>()},
        {"consulta_dfe.soap", G<&T::getConsultaDfe_Soap>()},
        {"consulta_gtin.soap", G<&T::getConsultaGTIN_Soap>()},
        {"pedido_status.xml", G<&T::getPedidoStatus_Xml>()},
        {"pedido_enviarnota.xml", G<&T::getPedidoEnviarNota_Xml>()},
        {"pedido_consultarecibo.xml", G<&T::getPedidoConsultaRecibo_Xml>()},
        {"pedido_consultanf.xml", G<&T::getPedidoConsultaNf_Xml>()},
        {"pedido_consultacadastro.xml", G<&T::getPedidoConsultaCadastro_Xml>()},
        {"pedido_inutilizarnf.xml", G<&T::getPedidoInutilizarNf_Xml>()},
        {"infinut_inutilizarnf.xml", G<&T::getInfInutInutilizarNf_Xml>()},
        {"assinar_inutilizacao.xml", G<&T::getAssinarInutilizacao_Xml>()},
        {"assinar_nota.xml", G<&T::getAssinarNota_Xml>()},
        {"assinarevento.xml", G<&T::getAssinarEvento_Xml>()},
        {"cabec_consultacadastro.xml", G<&T::getCabecConsultaCadastro_Xml>()},
        {"cabec_consultanf.xml", G<&T::getCabecConsultaNf_Xml>()},
        {"cabec_enviarnota.xml", G<&T::getCabecEnviarNota_Xml>()},
        {"consulta_distribuicaodfe.xml", G<&T::getConsultaDistribuicaoDfe_Xml>()},
        {"consulta_nfdestinadas.xml", G<&T::getConsultaNfDestinadas_Xml>()},
        {"consulta_gtin.xml", G<&T::getConsultaGTIN_xml>()},
        {"evento_downloadnfe.xml", G<&T::getEventoDownloadNFe_Xml>()},
        {"evento_envio.xml", G<&T::getEventoEnvio_Xml>()},
        {"evento_enviocancelar.xml", G<&T::getEventoEnvio_Xml>()},
        {"enviocce.xml", G<&T::getEventoEnvio_Xml>()},
        {"envioepec.xml", G<&T::getEventoEnvio_Xml>()},
        {"envio_manifestacaodestinatario.xml", G<&T::getEventoEnvio_Xml>()},
        {"evento_cancelar.xml", G<&T::getEventoCancelar_Xml>()},
        {"eventocce.xml", G<&T::getEventoCCe_Xml>()},
        {"evento_manifestacaodestinatariocnpj.xml",
         [](T& t) { return t.getEventoManifestacaoDestinatario_Xml("CNPJ"); }},
        {"evento_manifestacaodestinatariocpf.xml",
         [](T& t) { return t.getEventoManifestacaoDestinatario_Xml("CPF"); }},
        {"evento_pedidoprorrogacao.xml", G<&T::getEventoPedidoProrrogacao_Xml>()},
        {"evento_cancelarpedidoprorrogacao.xml", G<&T::getEventoCancelarPedidoProrrogacao_Xml>()},
        {"evento_envioatorinteressado.xml", G<&T::getEventoAtorInteressado_Xml>()},
        {"evento_enviocomprovanteentrega.xml", G<&T::getEventoComprovanteEntrega_Xml>()},
        {"evento_cancelacomprovanteentrega.xml", G<&T::getEventoCancelaComprovanteEntrega_Xml>()},
        {"evento_epec.xml", G<&T::getEventoEpec_Xml>()},
        {"envioxml_dest.xml", G<&T::getEnvioXmlDest_Xml>()},
        {"resposta_eventodownloadnfe.xml", G<&T::getRespostaEventoDownloadNFe_Xml>()},
        {"cancxml_dest.xml", G<&T::getCancXmlDest_Xml>()},
        {"inutxml_dest.xml", G<&T::getInutXmlDest_Xml>()},
        {"manxmlevento_dest.xml", G<&T::getManXmlEventoDest_Xml>()},
        {"eventoxml_dest.xml", G<&T::getEventoXmlDest_Xml>()},
        {"signature_info.xml", G<&T::getSignatureInfo_Xml>()},
    };
    return table;
}

using TFactory = std::function<std::unique_ptr<T>()>;

// Each call of the returned factory makes a new object owned by the caller. C must derive from T,
// whose virtual destructor lets the base pointer delete it.
template <class C>
TFactory Make() {
    return [] { return std::make_unique<C>(); };
}

// AN is entered by hand since its class is written out in the header and is not in
// ZEB_NFE_TEMPLATE_STATES. That list drives both the class definitions and this table, so a state
// added to it reaches both.
const std::map<std::string, TFactory>& States() {
#define ZEB_NFE_TEMPLATE_STATE_ENTRY(UF) {#UF, Make<TzebNFeTemplateVersaoUF_##UF>()},
    static const std::map<std::string, TFactory> table = {
        {"AN", Make<TzebNFeTemplateVersaoUF_AN>()},
        ZEB_NFE_TEMPLATE_STATES(ZEB_NFE_TEMPLATE_STATE_ENTRY)};
#undef ZEB_NFE_TEMPLATE_STATE_ENTRY
    return table;
}

}  // namespace

// This text and the next hold one slot each, so the caller passes the same single value whichever
// is chosen. They are built at start-up, so the initialiser of a global in another source file
// must not rely on them.
const std::string C_PedidoConsultaCadastroSoap_vm60_1 =
    InOperation("consultaCadastro", "CadConsultaCadastro4", true);
const std::string C_PedidoConsultaCadastroSoap_vm60_2 =
    BodyOnly("utf-8", "CadConsultaCadastro4", "nfeDadosMsg");
const std::string C_EnvEvento = El("envEvento", Param("idLote") + "%s", Nfe("1.00"));

// ---- versions ----------------------------------------------------------------------------

std::string T::getVersaoXml() const { return IsVm50a() ? "3.10" : "4.00"; }
// Both forms hold exactly one slot, so templates built on this keep their number of values across
// versions. Only the value changes, from the bare number to the whole element.
std::string T::getTagDocumento() const { return IsVm50a() ? Param("CNPJ") : "%s"; }

// ---- SOAP envelopes ----------------------------------------------------------------------

std::string T::getPedidoStatus_Soap() {
    // The vm50a form takes two values, cUF and the body, the other form only the body; the getters
    // below that choose between WithHeader and Prefixed do the same. IsVm50a tests for that one
    // version, so any other setting takes the second branch.
    return IsVm50a() ? WithHeader("SOAP-ENV", "NfeStatusServico2", "3.10") : Prefixed("nfes", "NFeStatusServico4");
}
std::string T::getPedidoEnviarNfe_Soap() {
    return IsVm50a() ? WithHeader("soap12", "NfeAutorizacao", "3.10") : Prefixed("nfe", "NFeAutorizacao4");
}
std::string T::getPedidoEnviarNfeZip_Soap() {
    return IsVm50a() ? WithHeader("soap12", "NfeAutorizacao", "3.10", "nfeDadosMsgZip")
                     : BodyOnly("UTF-8", "NFeAutorizacao4", "nfeDadosMsgZip");
}
std::string T::getPedidoConsultaRecibo_Soap() {
    return IsVm50a() ? WithHeader("soap12", "NfeRetAutorizacao", "3.10") : Prefixed("nfer", "NFeRetAutorizacao4");
}
std::string T::getPedidoConsultaNf_Soap() {
    return IsVm50a() ? WithHeader("soap12", "NfeConsulta2", "3.10") : Prefixed("nfec", "NFeConsultaProtocolo4");
}
std::string T::getPedidoInutilizarNf_Soap() {
    return IsVm50a() ? WithHeader("soap12", "NfeInutilizacao2", "3.10") : Prefixed("nfe", "NFeInutilizacao4");
}
std::string T::getPedidoConsultaCadastro_Soap() {
    if (IsVm50a()) return WithHeader("soap12", "CadConsultaCadastro2", "2.00");
    std::string forma;
    // Without settings or a server file forma stays empty. Only the exact value "2" selects the
    // second form; anything else gives the consultaCadastro wrapper. The section read is the UF of
    // the settings, not the state name passed to LoadTemplate.
    if (FNFeData && FNFeData->ServersIni)
        forma = FNFeData->ServersIni->ReadString(FNFeData->UF, "CadConsulta4Soap", "");
    return forma == "2" ? C_PedidoConsultaCadastroSoap_vm60_2 : C_PedidoConsultaCadastroSoap_vm60_1;
}
std::string T::getEnvio_Soap() {
    return IsVm50a() ? WithHeader("soap12", "RecepcaoEvento", "1.00") : Prefixed("nfer", "NFeRecepcaoEvento4");
}
std::string T::getConsultaDest_Soap() {
    // Outside vm50a the header is empty and the cUF value falls away. The AN override keeps the
    // filled header, and with it two values, for each version.
    return IsVm50a() ? SoapWithHeader("NfeConsultaDest", "1.01") : SoapEmptyHeader("NfeConsultaDest");
}
std::string T::getEventoDownloadNFe_Soap() {
    return IsVm50a() ? SoapWithHeader("NfeDownloadNF", "1.00") : SoapEmptyHeader("NfeDownloadNF");
}
std::string T::getConsultaDfe_Soap() { return InOperation("nfeDistDFeInteresse", "NFeDistribuicaoDFe", false); }
// The operation and the service differ in letter case, ccgConsGTIN and ccgConsGtin. XML names and
// namespaces are case-sensitive, so neither may be changed to match the other.
std::string T::getConsultaGTIN_Soap() { return InOperation("ccgConsGTIN", "ccgConsGtin", false); }

// ---- request bodies ----------------------------------------------------------------------

std::string T::getPedidoStatus_Xml() {
    return El("consStatServ", Params({"tpAmb", "cUF"}) + El("xServ", "STATUS"), Nfe(getVersaoXml()));
}
std::string T::getPedidoEnviarNota_Xml() {
    return El("enviNFe", Param("idLote") + El("indSinc", "0") + "%s%s", Nfe(getVersaoXml()));
}
std::string T::getPedidoConsultaRecibo_Xml() {
    return El("consReciNFe", Params({"tpAmb", "nRec"}), Nfe(getVersaoXml()));
}
std::string T::getPedidoConsultaNf_Xml() {
    return El("consSitNFe", Param("tpAmb") + El("xServ", "CONSULTAR") + Param("chNFe"), Nfe(getVersaoXml()));
}
std::string T::getPedidoConsultaCadastro_Xml() {
    return El("ConsCad", El("infCons", El("xServ", "CONS-CAD") + Param("UF") + "%s"), Nfe("2.00"));
}
std::string T::getPedidoInutilizarNf_Xml() { return "%s"; }
std::string T::getInfInutInutilizarNf_Xml() {
    // Takes ten values: Id, tpAmb, cUF, ano, the document, mod, serie, nNFIni, nNFFin and xJust.
    // No xmlns is written, so the namespace has to come from the surrounding element.
    return El("infInut",
              Param("tpAmb") + El("xServ", "INUTILIZAR") + Params({"cUF", "ano"}) + getTagDocumento() +
                  Params({"mod", "serie", "nNFIni", "nNFFin", "xJust"}),
              Attr("Id", "%s"));
}
std::string T::getAssinarInutilizacao_Xml() { return El("inutNFe", "%s%s", Nfe(getVersaoXml())); }
std::string T::getAssinarNota_Xml() { return El("NFe", "%s%s", Attr("xmlns", kNFe)); }
std::string T::getAssinarEvento_Xml() { return El("evento", "%s%s", Nfe("1.00")); }
// Adds only the declaration to getCabecEnviarNota_Xml, and getCabecConsultaNf_Xml returns this
// text in turn. The calls are virtual, so overriding the innermost getter changes three templates.
std::string T::getCabecConsultaCadastro_Xml() { return Decl("UTF-8") + getCabecEnviarNota_Xml(); }
std::string T::getCabecConsultaNf_Xml() { return getCabecConsultaCadastro_Xml(); }
std::string T::getCabecEnviarNota_Xml() {
    return El("cabecMsg", El("versaoDados", getVersaoXml()), Nfe(getVersaoXml()));
}
std::string T::getConsultaDistribuicaoDfe_Xml() {
    return El("distDFeInt", Params({"tpAmb", "cUFAutor"}) + "%s%s", Nfe("1.01"));
}
std::string T::getConsultaNfDestinadas_Xml() {
    // indNFe and indEmi use "%d" and so take integers, unlike the string slots around them. The
    // order is tpAmb, document, indNFe, indEmi, ultNSU.
    return El("consNFeDest",
              Param("tpAmb") + El("xServ", "CONSULTAR NFE DEST") + getTagDocumento() +
                  El("indNFe", "%d") + El("indEmi", "%d") + Param("ultNSU"),
              Nfe("1.01"));
}
std::string T::getConsultaGTIN_xml() { return El("consGTIN", Param("GTIN"), Nfe("1.00")); }
// The placeholders are tpAmb, the issuer's document, the key elements in every version: the
// document (wrapped in CNPJ for 5.0a) before the keys, as the schema orders them.
std::string T::getEventoDownloadNFe_Xml() {
    return El("downloadNFe", Param("tpAmb") + El("xServ", "DOWNLOAD NFE") + getTagDocumento() + "%s",
              Nfe("1.00"));
}
std::string T::getEventoEnvio_Xml() { return C_EnvEvento; }

// ---- event documents ---------------------------------------------------------------------

std::string T::getEventoCancelar_Xml() {
    return InfEvento(getTagDocumento(), Params({"nProt", "xJust"}), "Cancelamento");
}
std::string T::getEventoCCe_Xml() {
    // Eight values, because tpEvento is fixed as well: Id, cOrgao, tpAmb, author, chNFe, dhEvento,
    // nSeqEvento, xCorrecao. The author is a bare slot in each version, so the whole element is
    // passed even for vm50a.
    return InfEvento("%s", Param("xCorrecao") + El("xCondUso", kCondUso), "Carta de Correcao", "110110");
}
std::string T::getEventoManifestacaoDestinatario_Xml(const std::string& aTagDocumento) {
    // The parameter names the author's element, so the version plays no part and the caller passes
    // the bare number. descEvento and tpEvento both stay open, and the caller must supply a
    // matching pair.
    return InfEvento(Param(aTagDocumento), Param("xJust"));
}
std::string T::getEventoPedidoProrrogacao_Xml() {
    return InfEvento(getTagDocumento(), Param("nProt") + "%s", "Pedido de Prorrogacao");
}
std::string T::getEventoCancelarPedidoProrrogacao_Xml() {
    return InfEvento(getTagDocumento(), Params({"idPedidoCancelado", "nProt"}),
                     "Cancelamento de Pedido de Prorrogacao");
}
std::string T::getEventoAtorInteressado_Xml() {
    return El("evento",
              InfEvento("%s", Autor(Params({"autXML", "tpAutorizacao"}) + "%s"), "Ator interessado na NF-e"),
              Attr("versao", "1.00"));
}
std::string T::getEventoComprovanteEntrega_Xml() {
    // Eighteen values: eight common ones, three from Autor, then dhEntrega, nDoc, xNome, two bare
    // slots for complete elements, and the two hash fields.
    return InfEvento("%s",
                     Autor(Params({"dhEntrega", "nDoc", "xNome"}) + "%s%s" +
                           Params({"hashComprovante", "dhHashComprovante"})),
                     "Comprovante de Entrega da NF-e");
}
std::string T::getEventoCancelaComprovanteEntrega_Xml() {
    return InfEvento("%s", Autor(Param("nProtEvento")), "Cancelamento Comprovante de Entrega da NF-e");
}
std::string T::getEventoEpec_Xml() {
    std::string detalhe = Param("cOrgaoAutor") + El("tpAutor", "1") + El("verAplic", "1") +
                          Params({"dhEmi", "tpNF", "IE"}) +
                          El("dest", Param("UF") + "%s%s" + Params({"vNF", "vICMS", "vST"}));
    // cOrgao, tpEvento and nSeqEvento are fixed, so five slots come before the detail: Id, tpAmb,
    // author, chNFe and dhEvento. The ten in detalhe make fifteen in all. Unlike most event texts
    // this one brings its own evento element.
    return El("evento", InfEvento("%s", detalhe, "EPEC", "110140", "91", "1") + Empty("Signature"),
              Attr("versao", "1.00") + Attr("xmlns", kNFe));
}

// ---- recipient files and the signature skeleton -----------------------------------------

std::string T::getEnvioXmlDest_Xml() {
    // The first slot lies outside protNFe and the second inside it, so the caller passes the first
    // document whole but only the content of protNFe.
    return Decl("UTF-8") + El("nfeProc", "%s" + El("protNFe", "%s", Nfe(getVersaoXml())),
                              Attr("versao", getVersaoXml()) + Attr("xmlns", kNFe));
}
std::string T::getRespostaEventoDownloadNFe_Xml() {
    return Decl("UTF-8") + El("nfeProc", "%s%s", Attr("versao", getVersaoXml()) + Attr("xmlns", kNFe));
}
std::string T::getCancXmlDest_Xml() { return Decl("utf-8") + El("procCancNFe", "%s%s", Nfe(getVersaoXml())); }
std::string T::getInutXmlDest_Xml() { return Decl("UTF-8") + El("ProcInutNFe", "%s%s", Nfe(getVersaoXml())); }
// The event schema knows one version of procEventoNFe, that of every event.
std::string T::getManXmlEventoDest_Xml() { return getEventoXmlDest_Xml(); }
std::string T::getEventoXmlDest_Xml() { return Decl("utf-8") + El("procEventoNFe", "%s%s", Nfe("1.00")); }
std::string T::getSignatureInfo_Xml() {
    auto algorithm = [](const std::string& name, const std::string& uri) {
        return Empty(name, Attr("Algorithm", uri));
    };
    // The order of the transforms matters: enveloped-signature first takes the Signature out of
    // the referenced content, then canonicalisation yields the bytes to digest. DigestValue stays
    // empty in the skeleton.
    std::string reference =
        El("Transforms", algorithm("Transform", kDsig + "enveloped-signature") + algorithm("Transform", kC14n)) +
        algorithm("DigestMethod", kDsig + "sha1") + El("DigestValue", "");
    // XML Signature prescribes the order CanonicalizationMethod, SignatureMethod, Reference. The
    // URI is the only slot of the skeleton, and no "#" is written before it, so a reference to an
    // Id must be passed with its "#".
    std::string signedInfo = algorithm("CanonicalizationMethod", kC14n) +
                             algorithm("SignatureMethod", kDsig + "rsa-sha1") +
                             El("Reference", reference, Attr("URI", "%s"));
    return El("Signature",
              El("SignedInfo", signedInfo) + Empty("SignatureValue") +
                  El("KeyInfo", El("X509Data", El("X509Certificate", ""))),
              Attr("xmlns", kDsig));
}

// ---- the national environment -------------------------------------------------------------

std::string TzebNFeTemplateVersaoUF_AN::getConsultaDest_Soap() { return SoapWithHeader("NfeConsultaDest", "1.01"); }
std::string TzebNFeTemplateVersaoUF_AN::getEventoDownloadNFe_Soap() { return SoapWithHeader("NfeDownloadNF", "1.00"); }
std::string TzebNFeTemplateVersaoUF_AN::getPedidoEnviarNota_Xml() {
    // The qualified call runs the base version instead of re-entering this override. Outside vm50a
    // the text leaves indSinc out but still takes the same three values.
    if (IsVm50a()) return T::getPedidoEnviarNota_Xml();
    return El("enviNFe", Param("idLote") + "%s%s", Nfe("4.00"));
}

// ---- lookup ------------------------------------------------------------------------------

std::string TzebNFeTemplates::LoadTemplate(TVersaoManual aVersaoManual, const std::string& aUF,
                                           const std::string& aNomeTemplate, TNFeData* aNFeData) {
    // The state is compared as given, so "sp" is not found and gets the base class. For a state
    // without overrides the texts are the same, but "an" would lose those of AN.
    auto state = States().find(aUF);
    std::unique_ptr<T> provider = state != States().end() ? state->second() : std::make_unique<T>();
    // Version and settings must be set before the getter runs, since it reads them to choose its
    // text. The provider lives only for this call.
    provider->setVersaoManual(aVersaoManual);
    provider->setNFeData(aNFeData);
    // For vm60, "SP" and "Pedido_Status.xml" the name becomes "pedido_status.xml" and the result
    // is consStatServ with versao 4.00.
    auto getter = Getters().find(LowerCase(aNomeTemplate));
    return getter != Getters().end() ? getter->second(*provider) : std::string();
}

}  // namespace zeb
