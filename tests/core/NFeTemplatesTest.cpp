/*
 * Pins the built-in request templates, which are chosen by manual version, state and name, with
 * placeholders left for the caller to fill. Selected texts are compared byte for byte, and then
 * the rules of choice are checked: which names differ for the national environment and how the
 * server list selects the registry envelope. After that the templates are filled and run through
 * xmllint, first for well-formedness and then, signed where needed, against the schemas. Those
 * tests need xmllint to be available on the machine. The last test compares the signature skeleton
 * with a signature made by the signer.
 */
#include <gtest/gtest.h>

#include "core/zebNFeData.h"
#include "core/zebNFeTemplates.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFEInterfaceTestSupport.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSupport.h"

namespace zeb {
namespace {

// The spelling of the declaration matters, since texts are compared byte for byte; the cases that
// expect UTF-8 in upper case use this macro.
#define DECL_UC "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
#define C14N "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"
// Serves both as the namespace and, joined to a following literal, as the prefix of the algorithm
// names, as in DSIG "sha1". The trailing # is therefore needed.
#define DSIG "http://www.w3.org/2000/09/xmldsig#"

// Every built-in template name.
const char* const kNames[] = {
    "pedido_status.soap", "pedido_enviarnfe.soap", "pedido_enviarnfezip.soap",
    "pedido_consultarecibo.soap", "pedido_consultanf.soap", "pedido_inutilizarnf.soap",
    "pedido_consultacadastro.soap", "envio.soap", "consulta_dest.soap", "evento_downloadnfe.soap",
    "consulta_dfe.soap", "consulta_gtin.soap", "pedido_status.xml", "pedido_enviarnota.xml",
    "pedido_consultarecibo.xml", "pedido_consultanf.xml", "pedido_consultacadastro.xml",
    "pedido_inutilizarnf.xml", "infinut_inutilizarnf.xml", "assinar_inutilizacao.xml",
    "assinar_nota.xml", "assinarevento.xml", "cabec_consultacadastro.xml", "cabec_consultanf.xml",
    "cabec_enviarnota.xml", "consulta_distribuicaodfe.xml", "consulta_nfdestinadas.xml",
    "consulta_gtin.xml", "evento_downloadnfe.xml", "evento_envio.xml", "evento_enviocancelar.xml",
    "enviocce.xml", "envioepec.xml", "envio_manifestacaodestinatario.xml", "evento_cancelar.xml",
    "eventocce.xml", "evento_manifestacaodestinatariocnpj.xml",
    "evento_manifestacaodestinatariocpf.xml", "evento_pedidoprorrogacao.xml",
    "evento_cancelarpedidoprorrogacao.xml", "evento_envioatorinteressado.xml",
    "evento_enviocomprovanteentrega.xml", "evento_cancelacomprovanteentrega.xml",
    "evento_epec.xml", "envioxml_dest.xml", "resposta_eventodownloadnfe.xml", "cancxml_dest.xml",
    "inutxml_dest.xml", "manxmlevento_dest.xml", "eventoxml_dest.xml", "signature_info.xml",
};

// Expected word for word, and without accents, inside the correction letter event.
const char kCondUso[] =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
    "dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// Shared entry point of the tests. Leaving data out means that no server list takes part in the
// choice.
std::string Load(TVersaoManual v, const std::string& uf, const std::string& name,
                 TNFeData* data = nullptr) {
    return TzebNFeTemplates::LoadTemplate(v, uf, name, data);
}

struct TGolden {
    TVersaoManual versao;
    const char* uf;
    const char* name;
    // A std::string rather than a literal, because the event texts are put together from shared
    // pieces at run time.
    std::string text;
};

// The number and order of the placeholders are part of what is fixed here: callers fill them by
// position, so moving one would put values into the wrong elements without any error.
TEST(NFeTemplates, TextsAreByteForByte) {
    // Opening and middle parts common to the event templates. What stands between them differs: a
    // CNPJ element, a CPF element or a bare placeholder.
    const std::string infEventoHead =
        "<infEvento Id=\"%s\"><cOrgao>%s</cOrgao><tpAmb>%s</tpAmb>";
    const std::string eventTail =
        "<chNFe>%s</chNFe><dhEvento>%s</dhEvento><tpEvento>%s</tpEvento><nSeqEvento>%s</nSeqEvento>"
        "<verEvento>1.00</verEvento><detEvento versao=\"1.00\">";
    // The first two names are written in mixed case on purpose, as the lookup ignores the case of
    // the name. The status envelope shows how versions differ: vm60 takes one value, the request,
    // while vm50a takes the state code for the header first and then the request. In the infInut
    // text vm50a has its own CNPJ element, but vm60 has a bare placeholder, so the caller passes
    // the whole element. The national vm60 batch has no indSinc.
    const TGolden cases[] = {
        {vm60, "SP", "PEDIDO_STATUS.SOAP",
         "<soap:Envelope xmlns:soap=\"" SOAP12 "\" xmlns:nfes=\"" WSDL "NFeStatusServico4\"><soap:Header/>"
         "<soap:Body><nfes:nfeDadosMsg>%s</nfes:nfeDadosMsg></soap:Body></soap:Envelope>"},
        {vm50a, "SP", "Pedido_Status.soap",
         DECL "<SOAP-ENV:Envelope" XSI_XSD " xmlns:SOAP-ENV=\"" SOAP12 "\"><SOAP-ENV:Header>"
         "<nfeCabecMsg xmlns=\"" WSDL "NfeStatusServico2\"><cUF>%s</cUF><versaoDados>3.10</versaoDados>"
         "</nfeCabecMsg></SOAP-ENV:Header><SOAP-ENV:Body><nfeDadosMsg xmlns=\"" WSDL "NfeStatusServico2\">"
         "%s</nfeDadosMsg></SOAP-ENV:Body></SOAP-ENV:Envelope>"},
        {vm60, "SP", "pedido_enviarnfezip.soap",
         DECL_UC "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Body>"
         "<nfeDadosMsgZip xmlns=\"" WSDL "NFeAutorizacao4\">%s</nfeDadosMsgZip></soap12:Body></soap12:Envelope>"},
        {vm50a, "RS", "pedido_enviarnfezip.soap",
         DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Header>"
         "<nfeCabecMsg xmlns=\"" WSDL "NfeAutorizacao\"><cUF>%s</cUF><versaoDados>3.10</versaoDados>"
         "</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsgZip xmlns=\"" WSDL "NfeAutorizacao\">%s"
         "</nfeDadosMsgZip></soap12:Body></soap12:Envelope>"},
        {vm60, "SP", "pedido_consultacadastro.soap",
         DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Header></soap12:Header>"
         "<soap12:Body><consultaCadastro xmlns=\"" WSDL "CadConsultaCadastro4\"><nfeDadosMsg>%s"
         "</nfeDadosMsg></consultaCadastro></soap12:Body></soap12:Envelope>"},
        {vm60, "SP", "consulta_dest.soap",
         DECL "<soap:Envelope xmlns:soap=\"" SOAP12 "\"><soap:Header></soap:Header><soap:Body>"
         "<nfeDadosMsg xmlns=\"" WSDL "NfeConsultaDest\">%s</nfeDadosMsg></soap:Body></soap:Envelope>"},
        {vm60, "AN", "consulta_dest.soap",
         DECL "<soap:Envelope xmlns:soap=\"" SOAP12 "\"><soap:Header><nfeCabecMsg xmlns=\"" WSDL
         "NfeConsultaDest\"><cUF>%s</cUF><versaoDados>1.01</versaoDados></nfeCabecMsg></soap:Header>"
         "<soap:Body><nfeDadosMsg xmlns=\"" WSDL "NfeConsultaDest\">%s</nfeDadosMsg></soap:Body>"
         "</soap:Envelope>"},
        {vm60, "AN", "evento_downloadnfe.soap",
         DECL "<soap:Envelope xmlns:soap=\"" SOAP12 "\"><soap:Header><nfeCabecMsg xmlns=\"" WSDL
         "NfeDownloadNF\"><cUF>%s</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg></soap:Header>"
         "<soap:Body><nfeDadosMsg xmlns=\"" WSDL "NfeDownloadNF\">%s</nfeDadosMsg></soap:Body>"
         "</soap:Envelope>"},
        {vm60, "SP", "consulta_gtin.soap",
         DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Body><ccgConsGTIN xmlns=\""
         WSDL "ccgConsGtin\"><nfeDadosMsg>%s</nfeDadosMsg></ccgConsGTIN></soap12:Body></soap12:Envelope>"},
        {vm60, "SP", "pedido_status.xml",
         "<consStatServ xmlns=\"" NFE "\" versao=\"4.00\"><tpAmb>%s</tpAmb><cUF>%s</cUF>"
         "<xServ>STATUS</xServ></consStatServ>"},
        {vm50a, "SP", "pedido_status.xml",
         "<consStatServ xmlns=\"" NFE "\" versao=\"3.10\"><tpAmb>%s</tpAmb><cUF>%s</cUF>"
         "<xServ>STATUS</xServ></consStatServ>"},
        {vm60, "SP", "pedido_enviarnota.xml",
         "<enviNFe xmlns=\"" NFE "\" versao=\"4.00\"><idLote>%s</idLote><indSinc>0</indSinc>%s%s</enviNFe>"},
        {vm60, "AN", "pedido_enviarnota.xml",
         "<enviNFe xmlns=\"" NFE "\" versao=\"4.00\"><idLote>%s</idLote>%s%s</enviNFe>"},
        {vm50a, "AN", "pedido_enviarnota.xml",
         "<enviNFe xmlns=\"" NFE "\" versao=\"3.10\"><idLote>%s</idLote><indSinc>0</indSinc>%s%s</enviNFe>"},
        {vm50a, "SP", "infinut_inutilizarnf.xml",
         "<infInut Id=\"%s\"><tpAmb>%s</tpAmb><xServ>INUTILIZAR</xServ><cUF>%s</cUF><ano>%s</ano>"
         "<CNPJ>%s</CNPJ><mod>%s</mod><serie>%s</serie><nNFIni>%s</nNFIni><nNFFin>%s</nNFFin>"
         "<xJust>%s</xJust></infInut>"},
        {vm60, "SP", "infinut_inutilizarnf.xml",
         "<infInut Id=\"%s\"><tpAmb>%s</tpAmb><xServ>INUTILIZAR</xServ><cUF>%s</cUF><ano>%s</ano>"
         "%s<mod>%s</mod><serie>%s</serie><nNFIni>%s</nNFIni><nNFFin>%s</nNFFin>"
         "<xJust>%s</xJust></infInut>"},
        {vm50a, "SP", "cabec_consultanf.xml",
         DECL_UC "<cabecMsg xmlns=\"" NFE "\" versao=\"3.10\"><versaoDados>3.10</versaoDados></cabecMsg>"},
        {vm60, "SP", "cabec_enviarnota.xml",
         "<cabecMsg xmlns=\"" NFE "\" versao=\"4.00\"><versaoDados>4.00</versaoDados></cabecMsg>"},
        {vm50a, "SP", "consulta_nfdestinadas.xml",
         "<consNFeDest xmlns=\"" NFE "\" versao=\"1.01\"><tpAmb>%s</tpAmb><xServ>CONSULTAR NFE DEST"
         "</xServ><CNPJ>%s</CNPJ><indNFe>%d</indNFe><indEmi>%d</indEmi><ultNSU>%s</ultNSU></consNFeDest>"},
        {vm50a, "SP", "evento_cancelar.xml",
         infEventoHead + "<CNPJ>%s</CNPJ>" + eventTail +
             "<descEvento>Cancelamento</descEvento><nProt>%s</nProt><xJust>%s</xJust></detEvento></infEvento>"},
        {vm60, "SP", "eventocce.xml",
         infEventoHead + "%s<chNFe>%s</chNFe><dhEvento>%s</dhEvento><tpEvento>110110</tpEvento>"
                         "<nSeqEvento>%s</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                         "<descEvento>Carta de Correcao</descEvento><xCorrecao>%s</xCorrecao><xCondUso>" +
             kCondUso + "</xCondUso></detEvento></infEvento>"},
        {vm60, "SP", "evento_manifestacaodestinatariocpf.xml",
         infEventoHead + "<CPF>%s</CPF>" + eventTail +
             "<descEvento>%s</descEvento><xJust>%s</xJust></detEvento></infEvento>"},
        {vm60, "SP", "evento_manifestacaodestinatariocnpj.xml",
         infEventoHead + "<CNPJ>%s</CNPJ>" + eventTail +
             "<descEvento>%s</descEvento><xJust>%s</xJust></detEvento></infEvento>"},
        {vm60, "SP", "evento_envioatorinteressado.xml",
         "<evento versao=\"1.00\">" + infEventoHead + "%s" + eventTail +
             "<descEvento>Ator interessado na NF-e</descEvento><cOrgaoAutor>%s</cOrgaoAutor>"
             "<tpAutor>%s</tpAutor><verAplic>%s</verAplic><autXML>%s</autXML><tpAutorizacao>%s"
             "</tpAutorizacao>%s</detEvento></infEvento></evento>"},
        {vm60, "SP", "evento_enviocomprovanteentrega.xml",
         infEventoHead + "%s" + eventTail +
             "<descEvento>Comprovante de Entrega da NF-e</descEvento><cOrgaoAutor>%s</cOrgaoAutor>"
             "<tpAutor>%s</tpAutor><verAplic>%s</verAplic><dhEntrega>%s</dhEntrega><nDoc>%s</nDoc>"
             "<xNome>%s</xNome>%s%s<hashComprovante>%s</hashComprovante><dhHashComprovante>%s"
             "</dhHashComprovante></detEvento></infEvento>"},
        {vm60, "SP", "evento_epec.xml",
         "<evento versao=\"1.00\" xmlns=\"" NFE "\"><infEvento Id=\"%s\"><cOrgao>91</cOrgao><tpAmb>%s"
         "</tpAmb>%s<chNFe>%s</chNFe><dhEvento>%s</dhEvento><tpEvento>110140</tpEvento><nSeqEvento>1"
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>EPEC</descEvento>"
         "<cOrgaoAutor>%s</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>1</verAplic><dhEmi>%s</dhEmi>"
         "<tpNF>%s</tpNF><IE>%s</IE><dest><UF>%s</UF>%s%s<vNF>%s</vNF><vICMS>%s</vICMS><vST>%s</vST>"
         "</dest></detEvento></infEvento><Signature/></evento>"},
        {vm60, "SP", "envioxml_dest.xml",
         DECL_UC "<nfeProc versao=\"4.00\" xmlns=\"" NFE "\">%s<protNFe xmlns=\"" NFE "\" versao=\"4.00\">"
         "%s</protNFe></nfeProc>"},
        {vm50a, "SP", "inutxml_dest.xml",
         DECL_UC "<ProcInutNFe xmlns=\"" NFE "\" versao=\"3.10\">%s%s</ProcInutNFe>"},
        {vm60, "SP", "signature_info.xml",
         "<Signature xmlns=\"" DSIG "\"><SignedInfo><CanonicalizationMethod Algorithm=\"" C14N "\"/>"
         "<SignatureMethod Algorithm=\"" DSIG "rsa-sha1\"/><Reference URI=\"%s\"><Transforms><Transform "
         "Algorithm=\"" DSIG "enveloped-signature\"/><Transform Algorithm=\"" C14N "\"/></Transforms>"
         "<DigestMethod Algorithm=\"" DSIG "sha1\"/><DigestValue></DigestValue></Reference></SignedInfo>"
         "<SignatureValue/><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>"
         "</Signature>"},
    };
    for (const TGolden& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.uf + (c.versao == vm50a ? " vm50a" : " vm60"));
        EXPECT_EQ(Load(c.versao, c.uf, c.name), c.text);
    }
    // Five names share one lot text, so a change meant for one kind of event would show up here.
    for (const char* lot : {"evento_envio.xml", "evento_enviocancelar.xml", "enviocce.xml",
                            "envioepec.xml", "envio_manifestacaodestinatario.xml"})
        EXPECT_EQ(Load(vm60, "SP", lot),
                  "<envEvento xmlns=\"" NFE "\" versao=\"1.00\"><idLote>%s</idLote>%s</envEvento>");
    // SignedEvent below uses the constant directly, which is valid only as long as both are the
    // same text.
    EXPECT_EQ(Load(vm60, "SP", "evento_envio.xml"), C_EnvEvento);
}

TEST(NFeTemplates, OnlyTheNationalEnvironmentHasItsOwnTexts) {
    // The only names that may have a text of their own for AN; a new national variant has to be
    // added here.
    const std::string overridden[] = {"consulta_dest.soap", "evento_downloadnfe.soap",
                                      "pedido_enviarnota.xml"};
    for (TVersaoManual v : {vm50a, vm60}) {
        for (const char* name : kNames) {
            SCOPED_TRACE(name);
            std::string common = Load(v, "SP", name);
            // Unknown and empty states fall back to the common text. So does "an" in lower case:
            // the state is compared with its case, unlike the template name.
            for (const char* uf : {"AC", "MG", "RS", "TO", "XX", "", "sp", "an"})
                EXPECT_EQ(Load(v, uf, name), common) << uf;
            bool own = std::find(std::begin(overridden), std::end(overridden), name) != std::end(overridden);
            // with vm50a the national texts coincide with the common ones
            bool sameForAN = !own || v == vm50a;
            // For vm60 and consulta_dest.soap, own is true and the version is not vm50a, so
            // sameForAN is false and the two texts must differ. With vm50a the same name gives
            // true and they must be equal.
            EXPECT_EQ(Load(v, "AN", name) == common, sameForAN);
        }
    }
    // An unknown or empty name gives an empty text rather than an exception, so a misspelled name
    // shows only in the result.
    EXPECT_EQ(Load(vm60, "SP", "pedido_inexistente.xml"), "");
    EXPECT_EQ(Load(vm60, "SP", ""), "");
}

// For vm60 the registry envelope depends on CadConsulta4Soap in the section of the state: 2
// selects the second variant and 1 the first. A state without a section, such as MG, a missing
// list and missing data all lead to the first.
TEST(NFeTemplates, RegistryEnvelopeFollowsTheServerList) {
    test::TTempDir dir;
    test::WriteFile(dir / "servers.ini", "[SP]\nCadConsulta4Soap=2\n[RS]\nCadConsulta4Soap=1\n");
    TIniFile ini(dir / "servers.ini");
    TNFeData data;
    // Only a plain pointer is stored, so ini has to outlive every use of data.
    data.ServersIni = &ini;
    const std::string name = "pedido_consultacadastro.soap";
    struct {
        const char* uf;
        bool withIni;
        std::string expected;
    } cases[] = {
        {"SP", true, C_PedidoConsultaCadastroSoap_vm60_2},
        {"RS", true, C_PedidoConsultaCadastroSoap_vm60_1},
        {"MG", true, C_PedidoConsultaCadastroSoap_vm60_1},
        {"SP", false, C_PedidoConsultaCadastroSoap_vm60_1},
    };
    for (const auto& c : cases) {
        data.UF = c.uf;
        // The pointer stays cleared once a case asks for it, so the case without a list must
        // remain the last one.
        if (!c.withIni) data.ServersIni = nullptr;
        EXPECT_EQ(Load(vm60, c.uf, name, &data), c.expected) << c.uf;
    }
    EXPECT_EQ(Load(vm60, "SP", name), C_PedidoConsultaCadastroSoap_vm60_1);
    // The second variant is not reached by the main table, so its text is fixed here: no header
    // and no consultaCadastro element around the data.
    EXPECT_EQ(C_PedidoConsultaCadastroSoap_vm60_2,
              DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Body><nfeDadosMsg "
              "xmlns=\"" WSDL "CadConsultaCadastro4\">%s</nfeDadosMsg></soap12:Body></soap12:Envelope>");
    data.ServersIni = &ini;
    data.UF = "SP";
    // SP is still set to 2 in the list, but vm50a ignores that and keeps the older service name.
    EXPECT_NE(Load(vm50a, "SP", name, &data).find("CadConsultaCadastro2"), std::string::npos);
}

// A single digit is valid both as element text and as an attribute value, which is all that a
// well-formedness check needs. The results are not meaningful requests.
std::string Fill(std::string text) {
    text = ReplaceAll(text, "%s", "1");
    return ReplaceAll(text, "%d", "1");
}

TEST(NFeTemplates, EveryTextFilledIsWellFormed) {
    for (TVersaoManual v : {vm50a, vm60})
        for (const char* uf : {"SP", "AN"})
            for (const char* name : kNames) {
                std::string text = Load(v, uf, name);
                // Since an unknown name gives an empty text, a wrong entry in kNames stops the
                // test here instead of as a confusing parser message.
                ASSERT_FALSE(text.empty()) << name;
                // Filled in, such a template would be just "1", which is not an XML document.
                if (text == "%s") continue;  // the signed request itself
                std::string out;
                // The final dash makes xmllint read the document from standard input, where the
                // filled text is sent. Exit code 0 means that it parsed, and the output is kept
                // for the failure message.
                EXPECT_EQ(test::RunProcess({"xmllint", "--noout", "-"}, &out, Fill(text)), 0)
                    << name << " " << uf << ": " << out;
            }
}

// ---- schemas and signatures --------------------------------------------------------------

const std::string kCnpj = "<CNPJ>12345678000195</CNPJ>";

// The signing and schema tests below work only with the vm60 texts of an ordinary state.
std::string Vm60(const std::string& name) { return Load(vm60, "SP", name); }

// Signed by the server's signer with the test certificate.
std::string Sign(const std::string& document, const std::string& id, const std::string& element) {
    // A new signer for each call, so the element name set for one document cannot carry over to
    // the next.
    TzebVelkor gov;
    test::UseTestCertificate(gov);
    // The element name and the id have to point at the same node: infInut or infEvento, carrying
    // the Id passed by the caller.
    gov.SignerSettings()->SetXmlElement(element);
    return gov.SignXmlById(document, id);
}

// Composed of the values that SignedInutilizacao fills in: state 35, year 24, the 14 digits of the
// CNPJ, model 55, series 001, and first and last number padded to nine digits, 000000001 and
// 000000010. That is 41 digits after ID. Changing one of those values means changing this constant
// as well.
const std::string kInutId = "ID35241234567800019555001000000001000000010";

std::string SignedInutilizacao() {
    // The tax id goes in as a complete element, because the vm60 text has only a placeholder at
    // that spot.
    std::string infInut = Format(Vm60("infinut_inutilizarnf.xml"),
                                 {kInutId, "2", "35", "24", kCnpj, "55", "1", "1", "10",
                                  "Numeracao pulada por falha no sistema"});
    // The block is filled first and wrapped second, with the second placeholder left empty, and
    // the finished document is signed last. Changing the content after signing would no longer
    // match the digest.
    return Sign(Format(Vm60("assinar_inutilizacao.xml"), {infInut, ""}), kInutId, "infInut");
}

std::string SignedEvent(const std::string& infEvento, const std::string& id) {
    // Signs the single event before it enters the lot. The lot number and its envelope are added
    // afterwards and are not covered by the signature.
    std::string evento = Sign(Format(Vm60("assinarevento.xml"), {infEvento, ""}), id, "infEvento");
    return Format(C_EnvEvento, {"1", evento});
}

TEST(NFeTemplates, RequestBodiesValidateAgainstTheOfficialSchemas) {
    // The key is built for the same CNPJ as kCnpj, so the issuer in the key and in the request
    // agree.
    const std::string key = test::NFeKey(1, "12345678000195");
    const std::string dh = "2024-01-15T10:00:00-03:00";
    // An event Id is ID, the six digits of the event type, the 44-digit key and a two-digit
    // sequence, 54 characters in all. The sequence is "01" here but "1" in the nSeqEvento element.
    const std::string cceId = "ID110110" + key + "01";
    const std::string cancId = "ID110111" + key + "01";
    // Values are listed in the order of the placeholders. The correction letter takes no event
    // type, since 110110 is fixed in its template, while the cancellation text expects 110111 as
    // an argument.
    struct {
        const char* schema;
        std::string xml;
    } cases[] = {
        {"consStatServ_v4.00.xsd", Format(Vm60("pedido_status.xml"), {"2", "35"})},
        {"consSitNFe_v4.00.xsd", Format(Vm60("pedido_consultanf.xml"), {"2", key})},
        {"consReciNFe_v4.00.xsd", Format(Vm60("pedido_consultarecibo.xml"), {"2", "351000000000001"})},
        {"consCad_v2.00.xsd", Format(Vm60("pedido_consultacadastro.xml"), {"SP", kCnpj})},
        {"consGTIN_v1.00.xsd", Format(Vm60("consulta_gtin.xml"), {"7891000315507"})},
        {"enviNFe_v4.00.xsd", Format(Vm60("pedido_enviarnota.xml"), {"1", test::BuildNFe(key), ""})},
        {"distDFeInt_v1.01.xsd",
         Format(Vm60("consulta_distribuicaodfe.xml"),
                {"2", "35", kCnpj, "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"})},
        {"inutNFe_v4.00.xsd", SignedInutilizacao()},
        {"envCCe_v1.00.xsd",
         SignedEvent(Format(Vm60("eventocce.xml"), {cceId, "35", "2", kCnpj, key, dh, "1",
                                                    "Endereco do destinatario corrigido"}),
                     cceId)},
        {"envEventoCancNFe_v1.00.xsd",
         SignedEvent(Format(Vm60("evento_cancelar.xml"),
                            {cancId, "35", "2", kCnpj, key, dh, "110111", "1", "135240000000001",
                             "Cancelamento por erro de digitacao"}),
                     cancId)},
    };
    for (const auto& c : cases) {
        std::string out;
        // Validates against the reference schemas instead of only parsing, so wrong element order,
        // lengths or formats fail as well. The document is repeated in the message because it
        // exists only in memory.
        EXPECT_EQ(test::RunProcess({"xmllint", "--noout", "--schema",
                                    test::ReferenceSchemaDir() + c.schema, "-"},
                                   &out, c.xml),
                  0)
            << c.schema << ": " << out << "\n" << c.xml;
    }
}

TEST(NFeTemplates, SignatureSkeletonHasTheShapeOfTheSignersSignature) {
    std::string signedDoc = SignedInutilizacao();
    // The first match is the outer element, as it opens before SignatureMethod and SignatureValue,
    // which share its first letters.
    size_t from = signedDoc.find("<Signature");
    size_t to = signedDoc.find("</Signature>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The 12 is the length of "</Signature>", so the closing tag is included.
    std::string signature = signedDoc.substr(from, to + 12 - from);
    std::string skeleton = Format(Vm60("signature_info.xml"), {"#" + kInutId});
    // Shapes are compared instead of texts because digest, signature value and certificate are
    // empty in the skeleton and filled in the signed document.
    EXPECT_EQ(test::ShapeOf(skeleton, false), test::ShapeOf(signature, false));
}

}  // namespace
}  // namespace zeb
