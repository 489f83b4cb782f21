// Recipient documents of cancellation events, manifestations and voided ranges: requests
// signed with the host's certificate, answers as the tax authority gives them.
#include <gtest/gtest.h>

#include "core/zebNFeTemplates.h"
#include "core/zebNFeXmlDestinatario.h"
#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kChave = NFeKey(60);

// The value goes in with no escaping, so callers must pass text free of markup characters.
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string Assinar(TNFeHost& host, const std::string& xml, const std::string& id, const char* elemento) {
    TzebVelkor& gov = host.NFe.GetGov();
    // The element to sign differs by document: infEvento for events, infInut for a voiding. It is
    // set on the host's own settings before each signature, so no call depends on what an earlier
    // one left there.
    gov.SignerSettings()->SetXmlElement(elemento);
    return gov.SignXmlById(xml, id);
}

// The signed event request of the key, as it goes into the event batch.
std::string Evento(TNFeHost& host, const std::string& tpEvento, const std::string& cOrgao,
                   const std::string& detalhe) {
    // ID, the six digits of the event type, the 44 of the key and the sequence number in two
    // digits. The 01 has to agree with the nSeqEvento of 1 below, and the signer gets the same
    // string to find the element.
    const std::string id = "ID" + tpEvento + kChave + "01";
    return Assinar(host,
                   "<evento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"" + id + "\">" +
                       Tag("cOrgao", cOrgao) + Tag("tpAmb", "2") + Tag("CNPJ", "11222333000181") +
                       Tag("chNFe", kChave) + Tag("dhEvento", "2024-01-15T11:00:00-03:00") +
                       Tag("tpEvento", tpEvento) + Tag("nSeqEvento", "1") + Tag("verEvento", "1.00") +
                       "<detEvento versao=\"1.00\">" + detalhe + "</detEvento></infEvento></evento>",
                   id, "infEvento");
}

// Two cStat values stand in this answer: a fixed 128 for the batch, and the event's own inside
// infEvento, taken from the parameter. Code that read the first cStat it met would see 128 in
// every case and miss the result of the event.
std::string RetEnvEvento(const std::string& tpEvento, const std::string& cOrgao, const std::string& cStat) {
    return "<retEnvEvento xmlns=\"" + kNs + "\" versao=\"1.00\">" + Tag("idLote", "1") + Tag("tpAmb", "2") +
           Tag("verAplic", "SP_EVENTOS_PL_100") + Tag("cOrgao", cOrgao) + Tag("cStat", "128") +
           Tag("xMotivo", "Lote de Evento Processado") + "<retEvento versao=\"1.00\"><infEvento>" +
           Tag("tpAmb", "2") + Tag("verAplic", "SP_EVENTOS_PL_100") + Tag("cOrgao", cOrgao) + Tag("cStat", cStat) +
           Tag("xMotivo", "Evento processado") + Tag("chNFe", kChave) + Tag("tpEvento", tpEvento) +
           Tag("xEvento", "Evento") + Tag("nSeqEvento", "1") + Tag("dhRegEvento", "2024-01-15T11:00:05-03:00") +
           Tag("nProt", "135240000000077") + "</infEvento></retEvento></retEnvEvento>";
}

TEST(RecipientEvents, CancellationEventAcceptedWith135Or155) {
    TNFeHost host;
    // One signed request serves all the cases; only the status in the answer changes, so it alone
    // decides between document and refusal.
    const std::string pedido =
        "<envEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>1</idLote>" +
        Evento(host, "110111", "35",
               Tag("descEvento", "Cancelamento") + Tag("nProt", "135240000000001") +
                   Tag("xJust", "Cancelamento por erro de digitacao")) +
        "</envEvento>";
    // 135 is an event registered and linked to its note, 155 a cancellation accepted after the
    // deadline; 136 is registered without a link to the note, so it proves no cancellation.
    struct TCaso {
        const char* CStat;
        const char* Erro;  // nullptr: accepted
    } const casos[] = {{"135", nullptr}, {"155", nullptr}, {"136", "Não se trata de cancelamento de NF-e homologado."}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.CStat);
        const std::string arquivo = host.Dir / ("XmlDestinatario/" + kChave + "-caneve.xml");
        // The cases share one host and one path, so a file left by an earlier case would break the
        // check that a refusal writes none.
        DeleteFile(arquivo);
        const auto gerar = [&] {
            return host.NFe.GerarXMLCancelamentoDestinatario(kChave, pedido, RetEnvEvento("110111", "35", c.CStat),
                                                             arquivo);
        };
        if (c.Erro) {
            const TRaised r = RaisedBy(gerar);
            EXPECT_EQ(r.ClassName, "EzebNFeNotaCanceladaDestinatario");
            EXPECT_EQ(r.Message, c.Erro);
            EXPECT_FALSE(FileExists(arquivo));
            continue;
        }
        const std::string doc = gerar();
        EXPECT_EQ(SchemaCheck(doc, "procEventoNFe_v1.00.xsd"), "") << doc;
        EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"utf-8\"?><procEventoNFe", doc)) << doc;
        // The batch envelopes must be gone: the document holds the single event and its answer,
        // not the batch they travelled in.
        EXPECT_EQ(doc.find("<envEvento"), std::string::npos);
        EXPECT_EQ(doc.find("<retEnvEvento"), std::string::npos);
        EXPECT_EQ(ReadFile(arquivo), doc);
    }
}

TEST(RecipientEvents, ManifestationDocumentCarriesTheEventSchemasVersion) {
    TNFeHost host;
    // Unlike the cancellation above, the bare event is passed here, with no envEvento around it.
    const std::string pedido =
        Evento(host, "210200", "91", Tag("descEvento", "Confirmacao da Operacao"));
    TzebNFeEventoXmlManifestacaoDestinatario b;
    b.SetTipoEvento("210200");
    b.SetIdNFe("210200" + kChave + "01");
    b.SetLogPedMan(pedido);
    b.SetLogRetMan(RetEnvEvento("210200", "91", "135"));
    b.SetTemplate(TzebNFeTemplates::LoadTemplate(vm60, "SP", "manxmlevento_dest.xml", nullptr));
    const std::string doc = b.GerarXmlManifestacaoDestinatario("");
    EXPECT_EQ(SchemaCheck(doc, "procEventoNFe_v1.00.xsd"), "") << doc;
    EXPECT_NE(doc.find("<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\">"), std::string::npos) << doc;

    // Only the answer is replaced; type, id, request and template stay from the accepted run. 573
    // reports a duplicate event, so the status is what brings the refusal.
    b.SetLogRetMan(RetEnvEvento("210200", "91", "573"));
    const TRaised r = RaisedBy([&] { b.GerarXmlManifestacaoDestinatario(""); });
    EXPECT_EQ(r.ClassName, "EzebNFeEnviarManifestacaoDestinatario");
    EXPECT_EQ(r.Message, "Não se trata de um manifesto de destinatário.");
}

TEST(RecipientEvents, VoidedRangeAcceptedOnlyWith102) {
    TNFeHost host;
    // State 35, year 24, the 14 digits of the CNPJ, model 55, series 001, then the first and last
    // number in nine digits each: 000000010 and 000000012. The request below repeats these values
    // in its fields, and adds the ID prefix for the Id attribute and the signer.
    const std::string id = "35241122233300018155001000000010000000012";
    const std::string pedido = Assinar(
        host,
        "<inutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut Id=\"ID" + id + "\">" + Tag("tpAmb", "2") +
            Tag("xServ", "INUTILIZAR") + Tag("cUF", "35") + Tag("ano", "24") + Tag("CNPJ", "11222333000181") +
            Tag("mod", "55") + Tag("serie", "1") + Tag("nNFIni", "10") + Tag("nNFFin", "12") +
            Tag("xJust", "Numeracao pulada por falha no sistema") + "</infInut></inutNFe>",
        "ID" + id, "infInut");
    // The answer carries a declaration and CR LF pairs, which must not end up in the recipient
    // document. A protocol number is given only with 102, as a refused voiding has none.
    auto retorno = [](const std::string& cStat) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<retInutNFe xmlns=\"" + kNs +
               "\" versao=\"4.00\"><infInut>" + Tag("tpAmb", "2") + Tag("verAplic", "SP_NFE_PL009_V4") +
               Tag("cStat", cStat) + Tag("xMotivo", "Inutilizacao processada") + Tag("cUF", "35") + Tag("ano", "24") +
               Tag("CNPJ", "11222333000181") + Tag("mod", "55") + Tag("serie", "1") + Tag("nNFIni", "10") +
               Tag("nNFFin", "12") + Tag("dhRecbto", "2024-01-15T10:00:05-03:00") +
               (cStat == "102" ? Tag("nProt", "135240000000088") : "") + "</infInut></retInutNFe>\r\n";
    };
    const std::string doc = host.NFe.GerarXMLInutilizacaoDestinatario(id, pedido, retorno("102"), "");
    EXPECT_EQ(SchemaCheck(doc, "procInutNFe_v4.00.xsd"), "") << doc;
    EXPECT_EQ(doc.find("\r\n"), std::string::npos);

    const TRaised r = RaisedBy([&] { host.NFe.GerarXMLInutilizacaoDestinatario(id, pedido, retorno("563"), ""); });
    EXPECT_EQ(r.ClassName, "EzebNFeNotaCanceladaDestinatario");
    EXPECT_EQ(r.Message, "Não se trata de uma inutilização de faixa homologada.");
}

}  // namespace
}  // namespace zeb::test
