// Batches sent as a host sends them: signed with AssinarNota, sent asynchronously or
// synchronously to the simulator, the receipt queried; logs and index files on disk.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

// An NFC-e of number n (model 65) as the host hands it over for signing.
std::string NFCe(int n) {
    std::string key = NFeKey(n);
    key.replace(20, 2, "65");
    return BuildNFe(key, 1, false);
}

// The signed note with its supplementary QR-code group, placed where the layout has it.
std::string WithSupplement(const std::string& signedNote) {
    const std::string key = ObterNotaID(signedNote);
    const std::string supl =
        "<infNFeSupl><qrCode>https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + key +
        "|2|2|1|" + std::string(40, 'A') +
        "</qrCode><urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave>"
        "</infNFeSupl>";
    std::string note = signedNote;
    note.insert(note.find("</infNFe>") + 9, supl);
    return note;
}

TEST(SendBatch, TwoSignedNotesAreAuthorisedThroughTheirReceipt) {
    TNFeHost host;
    const std::string notas = host.NFe.AssinarNota(BuildNFeBatch(2, 10));
    const std::string envio = host.NFe.EnviarNF("1", notas, false);

    auto lotes = host.Sim.Requests(TSefazService::Authorisation);
    ASSERT_EQ(lotes.size(), 1u);
    EXPECT_EQ(lotes[0].SchemaErrors, "");
    EXPECT_EQ(GetValueTag("cStat", envio), "103") << envio;
    const std::string recibo = ObterNumRecibo(envio);
    ASSERT_EQ(recibo.size(), 15u);

    // An index file per key and one for the receipt, each naming the send log.
    EXPECT_EQ(host.Files("XmlDestinatario/"),
              (std::vector<std::string>{recibo, NFeKey(10), NFeKey(11)}));
    for (const std::string& nome : host.Files("XmlDestinatario/"))
        EXPECT_EQ(host.Read("XmlDestinatario/" + nome), "env-lot=1-env-lot.xml") << nome;

    const std::string resposta = host.NFe.ConsultarRecibo(recibo);
    EXPECT_EQ(GetValueTag("cStat", resposta), "104");
    // Both signatures verified by the simulator on their own: each note got its protocol.
    ASSERT_EQ(Count(resposta, "<protNFe"), 2) << resposta;
    for (int i = 0; i < 2; ++i) {
        size_t p = resposta.find("<chNFe>" + NFeKey(10 + i) + "</chNFe>");
        ASSERT_NE(p, std::string::npos);
        const std::string prot = resposta.substr(p, resposta.find("</protNFe>", p) - p);
        EXPECT_EQ(GetValueTag("cStat", prot), "100") << prot;
        EXPECT_EQ(GetValueTag("nProt", prot).size(), 15u) << prot;
    }
    EXPECT_EQ(host.Sim.Requests(TSefazService::ReceiptQuery).at(0).SchemaErrors, "");

    EXPECT_EQ(host.Files("Log/"),
              (std::vector<std::string>{"1-env-lot.xml", "1-rec.xml", recibo + "-ped-rec.xml",
                                        recibo + "-pro-rec.xml"}));
    EXPECT_NE(host.Read("Log/1-env-lot.xml").find("<idLote>1</idLote><indSinc>0</indSinc>"),
              std::string::npos);
    // The index files gave way to the recipient files of the authorised notes.
    EXPECT_EQ(host.Files("XmlDestinatario/"),
              (std::vector<std::string>{NFeKey(10) + "-nfe.xml", NFeKey(11) + "-nfe.xml"}));
}

TEST(SendBatch, SynchronousSendReportsTheAnswerAsItComes) {
    struct TCase {
        const char* Name;
        std::string (*Note)(TzebNFe&);
        const char* CStat;
    };
    const TCase cases[] = {
        {"signed note", [](TzebNFe& n) { return n.AssinarNota(BuildNFe(NFeKey(20), 2, false)); }, "100"},
        {"note tampered after signing",
         [](TzebNFe& n) {
             return StringReplace(n.AssinarNota(BuildNFe(NFeKey(21), 2, false)), "PRODUTO 2",
                                  "PRODUTO 3", 0);
         },
         "297"},
        {"NFC-e with its QR-code group",
         [](TzebNFe& n) { return WithSupplement(n.AssinarNota(NFCe(22))); }, "100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNFeHost host;
        const std::string nota = c.Note(host.NFe);
        const std::string key = ObterNotaID(nota);
        const std::string resposta = host.NFe.EnviarNFSincrono("7", nota, false);

        auto lotes = host.Sim.Requests(TSefazService::Authorisation);
        ASSERT_EQ(lotes.size(), 1u);
        EXPECT_EQ(lotes[0].SchemaErrors, "");
        EXPECT_NE(lotes[0].Body.find("<indSinc>1</indSinc>"), std::string::npos);
        EXPECT_EQ(GetValueTag("cStat", resposta), "104") << resposta;
        EXPECT_EQ(GetValueTagFilho("infProt", "cStat", resposta), c.CStat) << resposta;
        EXPECT_EQ(host.Files("Log/"),
                  (std::vector<std::string>{key + "-env-sinc-lot.xml", key + "-env-sinc-ret.xml"}));
        // An authorised note's index file gave way to its recipient file.
        EXPECT_EQ(host.Files("XmlDestinatario/"),
                  std::vector<std::string>{std::string(c.CStat) == "100" ? key + "-nfe.xml" : key});
    }
}

TEST(SendBatch, WithoutLogsOnDiskTheBatchIsPostedAndNothingWritten) {
    TNFeHost host;
    host.NFe.SetSalvarLogsEmDisco(false);
    std::vector<std::string> logs;
    host.NFe.OnLogContent = [&](const std::string& nome, const std::string&, const std::string&,
                                const std::string&) { logs.push_back(nome); };
    const std::string envio = host.NFe.EnviarNF("2", host.NFe.AssinarNota(BuildNFeBatch(1)), false);

    EXPECT_EQ(GetValueTag("cStat", envio), "103");
    EXPECT_EQ(host.Sim.Requests(TSefazService::Authorisation).size(), 1u);
    EXPECT_EQ(logs, (std::vector<std::string>{"env-lot", "rec"}));  // still handed to the host
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
    EXPECT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{});
}

TEST(SendBatch, SizeLimitCountsCharactersAndHoldsBeforeAnythingIsPosted) {
    TNFeHost host;
    ASSERT_EQ(host.NFe.MaxSizeLoteEnvio(), 500);
    std::string lote;
    for (int i = 0; i < 500000; ++i) lote += "ç";  // two bytes each: characters are counted
    EXPECT_EQ(RaisedBy([&] { host.NFe.ValidarTamanhoArquivoEnvio(lote); }).Message, "");
    const TRaised acima = RaisedBy([&] { host.NFe.ValidarTamanhoArquivoEnvio(lote + "x"); });
    EXPECT_EQ(acima.ClassName, "EzebNFeMaxSizeException");
    EXPECT_EQ(acima.Message, "O Lote de NFes possui 500,001 KB ultrapassando o limite de 500 KB.");

    const std::string notas = host.NFe.AssinarNota(BuildNFeBatch(2));
    host.NFe.SetMaxSizeLoteEnvio(1);
    EXPECT_EQ(RaisedBy([&] { host.NFe.EnviarNF("3", notas, false); }).ClassName,
              "EzebNFeMaxSizeException");
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
}

// The lot number becomes the request's idLote and names the send logs.
TEST(SendBatch, LotNumberIsOneToFifteenDigits) {
    TNFeHost host;
    const std::string notas = host.NFe.AssinarNota(BuildNFeBatch(1));
    for (const std::string lote : {"", "1234567890123456", "../../x", "12a"}) {
        const TRaised r = RaisedBy([&] { host.NFe.EnviarNF(lote, notas, false); });
        EXPECT_EQ(r.ClassName, "EzebNFeCheckParams") << lote;
        EXPECT_EQ(r.Message, "Numero do Lote deve conter de 1 a 15 dígitos: " + lote);
    }
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
    EXPECT_EQ(GetValueTag("cStat", host.NFe.EnviarNF("123456789012345", notas, false)), "103");
}

}  // namespace
}  // namespace zeb::test
