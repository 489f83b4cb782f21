// EPEC from notes as the fixture builder makes them: the lot of their events, its signing,
// and the road through the main component to the national environment of the simulator.
#include <gtest/gtest.h>

#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

using U = TzebEventosXMLUtils;
// Carries no offset, because the zone travels as an argument of its own; the builder joins the
// two, as in 2024-01-15T09:30:00 and -03:00 further down.
const std::string kDh = "2024-01-15T11:00:00";

// A note of the key whose recipient is the given dest content (its enderDest names the UF).
std::string Nota(const std::string& key, const std::string& documento, const std::string& uf, const std::string& ie) {
    // An empty ie writes indIEDest 9 and no IE element; any other text, even "isento", writes
    // indIEDest 1 and the text as it stands, so the builder has to judge it.
    const std::string dest = "<dest>" + documento + Tag("xNome", "DESTINATARIO DE TESTE") + "<enderDest>" +
                             Tag("xLgr", "RUA B") + Tag("nro", "2") + Tag("xBairro", "CENTRO") +
                             Tag("cMun", "3304557") + Tag("xMun", "RIO DE JANEIRO") + Tag("UF", uf) + "</enderDest>" +
                             Tag("indIEDest", ie.empty() ? "9" : "1") + (ie.empty() ? "" : Tag("IE", ie)) + "</dest>";
    std::string nota = BuildNFe(key, 1, false);
    // A replace of length zero is an insertion. The blank in "<det " makes the search stop at the
    // first item only, so the recipient lands ahead of the items, where the layout wants it.
    return nota.replace(nota.find("<det "), 0, dest);
}

// Each test gets a fresh host, so settings, log files and the simulator's request list start anew.
class NFeEventosEpecTest : public ::testing::Test {
protected:
    // The events component works on a copy of the main component's settings, so they are copied
    // before any test asks it for a lot.
    NFeEventosEpecTest() { host.NFe.AtualizaDadosNFeEventos(); }
    TzebNFeEventos& Ev() { return host.NFe.GetNFeEventos(); }
    // The dest group of the lot's only event.
    std::string Dest(const std::string& nota) {
        // GetValueTag gives the content without the dest tags, which is why the expected texts
        // begin at the first child.
        const std::string lote = Ev().MontarXmlEPEC("1", nota, kDh, "-03:00");
        return U::GetValueTag("dest", lote);
    }

    TNFeHost host;
};

TEST_F(NFeEventosEpecTest, TheRecipientAndTheChecks) {
    const std::string chave = NFeKey(50);
    // The abroad recipient has IE 123 in the note, yet the expected group goes from idEstrangeiro
    // straight to the totals: for UF EX the registration is dropped.
    EXPECT_EQ(Dest(Nota(chave, Tag("idEstrangeiro", "A1234"), "EX", "123")),
              Tag("UF", "EX") + Tag("idEstrangeiro", "A1234") + Tag("vNF", "10.00") + Tag("vICMS", "0.00") +
                  Tag("vST", "0.00"));
    // The word "isento" is no registration number, so the IE element must be left out altogether.
    EXPECT_FALSE(ContainsStr(Dest(Nota(chave, Tag("CNPJ", "99888777000142"), "RJ", "isento")), "<IE>"));
    EXPECT_TRUE(ContainsStr(Dest(Nota(chave, Tag("CPF", "12345678909"), "RJ", "8765")), "<CPF>12345678909</CPF><IE>8765</IE>"));
    // The CNPJ has 13 digits, one short. The zone and lot number cases use a note with no
    // recipient document at all and still expect their own message, so those two checks come
    // before the recipient's. A lone blank counts as an empty note.
    ExpectRaises({
        {[&] { Ev().MontarXmlEPEC("1", Nota(chave, Tag("CNPJ", "9988877700014"), "RJ", ""), kDh, "-03:00"); },
         "EzebEventoCheckParams",
         "Não foi possível montar o EPEC da nota porque o xml de entrada é inválido. Erro: CNPJ/CPF do destinatário é "
         "inválido"},
        {[&] { Ev().MontarXmlEPEC("1", Nota(chave, "", "RJ", ""), kDh, ""); }, "EzebEventoCheckParams",
         "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
        {[&] { Ev().MontarXmlEPEC("12a", Nota(chave, "", "RJ", ""), kDh, "-03:00"); }, "EzebEventoCheckParams",
         "idLote deve conter apenas números."},
        {[&] { Ev().MontarXmlEPEC("1", " ", kDh, "-03:00"); }, "EzebEventoCheckParams", "Favor preencher XmlEnvio."},
    });
}

TEST_F(NFeEventosEpecTest, OneLotOfTheNotesInTheirOrder) {
    const std::string a = NFeKey(51), b = NFeKey(52);
    // The notes are joined end to end with no element around them; the builder must find where
    // each one ends and make one event of each.
    const std::string notas = Nota(a, Tag("CNPJ", "99888777000142"), "RJ", "") + Nota(b, Tag("CNPJ", "99888777000142"), "RJ", "");
    const std::string lote = Ev().MontarXmlEPEC("7", notas, kDh, "-03:00");
    EXPECT_EQ(U::ObterNumEventos(lote), 2);
    // An event's Id is "ID", the type 110140, the key and the two-digit sequence. Comparing the
    // offsets of both Ids proves that the lot keeps the order of the notes.
    EXPECT_LT(lote.find("ID110140" + a + "01"), lote.find("ID110140" + b + "01"));
    // The sequence counts events of one key, not places in the lot, so both events carry 1.
    EXPECT_EQ(Count(lote, "<nSeqEvento>1</nSeqEvento>"), 2);
    EXPECT_TRUE(ContainsStr(lote, "<cOrgaoAutor>35</cOrgaoAutor>"));
    EXPECT_TRUE(ContainsStr(lote, "<idLote>7</idLote>"));
    // The log holds the notes as passed, named by the last key.
    EXPECT_EQ(ReadFile(host.Dir / ("Log/" + b + "-epec-lot.xml")), notas);

    // A layout-2.00 note (only dEmi) gets the date of the event's time; an empty date is now.
    std::string antiga = Nota(a, Tag("CNPJ", "99888777000142"), "RJ", "");
    const size_t dhEmi = antiga.find("<dhEmi>");
    // The 8 is the length of the closing dhEmi tag, so the whole element is swapped for dEmi,
    // which has a day but no time.
    antiga.replace(dhEmi, antiga.find("</dhEmi>") + 8 - dhEmi, Tag("dEmi", "2024-01-15"));
    // With the clock held at 09:30 the empty date gives a known result, and both dhEmi and
    // dhEvento must show that time with the zone added.
    SetClock([] { return EncodeDateTime(2024, 1, 15, 9, 30, 0, 0); });
    const std::string agora = Ev().MontarXmlEPEC("8", antiga, "", "-03:00");
    SetClock(nullptr);
    EXPECT_EQ(U::GetValueTag("dhEmi", agora), "2024-01-15T09:30:00-03:00");
    EXPECT_EQ(U::GetValueTag("dhEvento", agora), "2024-01-15T09:30:00-03:00");
}

TEST_F(NFeEventosEpecTest, SignedAndSentToTheNationalEnvironment) {
    const std::string a = NFeKey(53), b = NFeKey(54);
    const std::string semMapeamento = "[ValidarXML]\n";
    // The schema folder gets a settings text that has the ValidarXML section but no entry in it,
    // so validation before sending has to manage without any mapping.
    MakeSchemaFolder(host.Dir.Path(), "epec", &semMapeamento);
    // The lot number is left empty here; the signed lot must then show idLote 1.
    const std::string lote = host.NFe.MontarEPEC(
        "", Nota(a, Tag("CNPJ", "99888777000142"), "RJ", "") + Nota(b, Tag("CPF", "12345678909"), "RJ", ""), kDh,
        "-03:00");
    const std::string assinado = host.NFe.AssinarEPEC(lote);
    EXPECT_TRUE(ContainsStr(assinado, "<idLote>1</idLote>")) << assinado;
    EXPECT_FALSE(ContainsStr(assinado, "<Signature/>"));
    // Paths count from 1, one for each event. Both signatures must hold against the test
    // authority, since signing only the first event would leave the second unsigned in the same
    // lot.
    EXPECT_EQ(sefaz::VerifySignatures(assinado, {sefaz::SignaturePath("evento", 1), sefaz::SignaturePath("evento", 2)},
                                      TestPki().File("ca.pem"), host.Dir.Path()),
              (std::vector<bool>{true, true}));
    const std::string resposta = host.NFe.EnviarEPEC(assinado);
    // The request is read back from the simulator, so the checks see what was really sent and not
    // what the component returned.
    const TSefazRequest pedido = host.Sim.Requests(TSefazService::Events).back();
    EXPECT_EQ(pedido.Section, "AN");
    EXPECT_EQ(pedido.SchemaErrors, "");
    EXPECT_EQ(SchemaCheck(pedido.Body, "envEPEC_v1.00.xsd"), "");
    EXPECT_TRUE(ContainsStr(resposta, "<cStat>136</cStat>")) << resposta;
    // The recipient document is filed by the send itself, under the key of its own note; the first
    // note's file is read here.
    const std::string doc = ReadFile(host.Dir / ("XmlDestinatario/" + a + "-epec.xml"));
    EXPECT_EQ(SchemaCheck(doc, "procEPEC_v1.00.xsd"), "") << doc;
    // Only one request is made to fail. The same signed lot, accepted a moment ago, now takes the
    // error path, and the main component must put its own prefix before the message.
    host.Sim.FailNextRequests(500, 1);
    const TRaised r = RaisedBy([&] { host.NFe.EnviarEPEC(assinado); });
    EXPECT_TRUE(StartsStr("Erro ao enviar EPEC: ", r.Message)) << r.Message;
}

}  // namespace
}  // namespace zeb::test
