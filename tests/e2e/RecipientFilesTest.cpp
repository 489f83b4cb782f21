// The recipient files that a host gets from the send-and-receipt flow against the
// simulator: the signed note with the protocol the simulator issued for it.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// The content of the infProt of the key in a document (what stands between its tags).
std::string InfProt(const std::string& xml, const std::string& key) {
    const size_t chave = xml.find("<chNFe>" + key + "</chNFe>");
    if (chave == std::string::npos) return "";
    // The key stands after the opening tag, so the search goes back to the nearest infProt before
    // it; in an answer with several notes this picks the protocol of this key. Starting after the
    // next > leaves out the tag's attributes.
    const size_t inicio = xml.find('>', xml.rfind("<infProt", chave)) + 1;
    return xml.substr(inicio, xml.find("</infProt>", chave) - inicio);
}

struct TFluxo {
    std::string Recibo, Resposta;
};

// Signs the notes, sends them as lot 1 and queries the receipt, as a host does.
TFluxo Enviar(TNFeHost& host, const std::string& notas) {
    const std::string envio = host.NFe.EnviarNF("1", host.NFe.AssinarNota(notas), false);
    const std::string recibo = ObterNumRecibo(envio);
    // ASSERT cannot be used in a function that returns a value, so a bad receipt is reported here
    // and the query is still made.
    EXPECT_EQ(recibo.size(), 15u) << envio;
    return {recibo, host.NFe.ConsultarRecibo(recibo)};
}

TEST(RecipientFiles, EachNoteGetsItsSignedNoteWithTheSimulatorsProtocol) {
    TNFeHost host;
    std::vector<std::string> anunciados;
    // Has to be set before the send, since the files are announced while the flow runs.
    host.NFe.OnXmlDestinatario = [&](const std::string& f) { anunciados.push_back(f); };
    Enviar(host, BuildNFeBatch(2, 30));

    const std::string dest = host.Dir / "XmlDestinatario/";
    const std::vector<std::string> chaves{NFeKey(30), NFeKey(31)};
    // The whole folder is compared, so an index file still there after the query, named by the
    // receipt number, would fail as well.
    EXPECT_EQ(host.Files("XmlDestinatario/"),
              (std::vector<std::string>{chaves[0] + "-nfe.xml", chaves[1] + "-nfe.xml"}));
    EXPECT_EQ(anunciados, (std::vector<std::string>{dest + chaves[0] + "-nfe.xml", dest + chaves[1] + "-nfe.xml"}));
    // Taken from the answer the simulator recorded, not from what the host returned, so a protocol
    // changed on the way is noticed.
    const std::string emitido = host.Sim.Requests(TSefazService::ReceiptQuery).at(0).Answer;
    for (const std::string& key : chaves) {
        SCOPED_TRACE(key);
        const std::string texto = host.Read("XmlDestinatario/" + key + "-nfe.xml");
        ExpectSoundNFeProc(host, texto);
        // InfProt gives an empty text for an absent key, and two empty texts would pass the
        // comparison below.
        ASSERT_FALSE(InfProt(emitido, key).empty()) << emitido;
        EXPECT_EQ(InfProt(texto, key), InfProt(emitido, key));
        EXPECT_EQ(ObterNotaID(texto), key);
        TStringList erros;
        EXPECT_TRUE(host.NFe.ValidarArquivoXmlDestinatario(texto, &erros)) << erros.Text();
    }
}

TEST(RecipientFiles, ADeniedNoteGetsItsDenialFileBesideTheAuthorisedOne) {
    TNFeHost host;
    // Only the first note of the lot is affected: seed 40 is denied and seed 41 goes on to be
    // authorised.
    host.Sim.RejectNextNote("302", "Uso Denegado: Irregularidade fiscal do destinatario");
    Enviar(host, BuildNFeBatch(2, 40));

    const std::string negada = NFeKey(40), autorizada = NFeKey(41);
    EXPECT_EQ(host.Files("XmlDestinatario/"),
              (std::vector<std::string>{negada + "-den.xml", autorizada + "-nfe.xml"}));
    const std::string den = host.Read("XmlDestinatario/" + negada + "-den.xml");
    EXPECT_EQ(SchemaCheck(den, "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", den), "302");
    EXPECT_EQ(ObterNotaID(den), negada);
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", host.Read("XmlDestinatario/" + autorizada + "-nfe.xml")),
              "100");
}

TEST(RecipientFiles, PathsInTheAnswerOrInTheIndexAreRefused) {
    struct TCaso {
        const char* Nome;
        // Runs between the send and the receipt query, when the receipt number is known and the
        // send log is on disk.
        std::function<void(TNFeHost&, const std::string& recibo)> Preparar;
        std::string Mensagem;
    };
    // A key that would name a file beside the recipient folder.
    const std::string chaveFora = "../" + NFeKey(50).substr(3);
    // In the first case ../ takes the place of the first three characters of the key, so its
    // length is still right and a check of length alone would let it through.
    const TCaso casos[] = {
        {"key with a path in the answer",
         [&](TNFeHost& host, const std::string& recibo) {
             // The receipt number, 104 and 100 all speak for an authorised note, which leaves the
             // key as the reason for the refusal.
             host.Sim.SetNextAnswer(
                 TSefazService::ReceiptQuery,
                 "<retConsReciNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                 "<nRec>" + recibo + "</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                 "<dhRecbto>2024-01-15T10:00:05-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                 "<verAplic>SP</verAplic><chNFe>" + chaveFora + "</chNFe><dhRecbto>2024-01-15T10:00:05-03:00"
                 "</dhRecbto><nProt>135240000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal>"
                 "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsReciNFe>");
         },
         "Chave de acesso inválida no log de consulta do recibo: " + chaveFora},
        {"index naming a log outside the log folder",
         [](TNFeHost& host, const std::string& recibo) {
             // A real send log is copied one level up, so the index points to a file that exists;
             // it must be refused for where it lies, not because it is missing.
             WriteFile(host.Dir / "fora-env-lot.xml", host.Read("Log/1-env-lot.xml"));
             WriteFile(host.Dir / ("XmlDestinatario/" + recibo), "env-lot=../fora-env-lot.xml");
         },
         "não aponta para um log da pasta de logs: ../fora-env-lot.xml"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TNFeHost host;
        host.UseExceptionLogFolder();
        const std::string envio = host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(1, 50)), false);
        const std::string recibo = ObterNumRecibo(envio);
        c.Preparar(host, recibo);
        // Taken after Preparar, which may itself write into the folder, and before the query, so a
        // difference comes from the query.
        const std::vector<std::string> indices = host.Files("XmlDestinatario/");
        // The answer is returned; the refusal is in the exception log.
        const std::string resposta = host.NFe.ConsultarRecibo(recibo);
        EXPECT_EQ(GetValueTag("cStat", resposta), "104");
        EXPECT_NE(host.ExceptionLog().find("EzebNFeXmlDestinatario : "), std::string::npos);
        EXPECT_NE(host.ExceptionLog().find(c.Mensagem), std::string::npos) << host.ExceptionLog();
        // Nothing written or deleted: the index files stay, and no file beside the folders.
        EXPECT_EQ(host.Files("XmlDestinatario/"), indices);
        // The second case's own preparation writes fora-env-lot.xml; another name here, apart from
        // the log, would be a file written outside its folder.
        for (const std::string& nome : host.Files(""))
            EXPECT_TRUE(nome == "fora-env-lot.xml" || nome == "nfe_exception.log") << nome;
    }
}

// ---- logs ------------------------------------------------------------------------------------

TEST(RecipientLogs, ListarLogsFiltersByMaskAndRefusesPaths) {
    TNFeHost host;
    ForceDirectories(host.Dir / "Log/");
    for (const char* nome : {"3519-nfe.xml", "4219-nfe.xml", "1-env-lot.xml", "ABC1.xml", "leia.txt"})
        WriteFile(host.Dir / (std::string("Log/") + nome), "<x/>");
    WriteFile(host.Dir / "fora.xml", "<x/>");
    // The role of Custom depends on the filter: with lfNFe, 3519 narrows the result and leaves out
    // 4219-nfe.xml; with lfCustom it is the whole mask. Empty or blank text narrows nothing.
    struct TCaso {
        TLogFilter Filtro;
        const char* Custom;
        std::vector<std::string> Nomes;
    } const casos[] = {
        {lfNFe, "3519", {"3519-nfe.xml"}},
        {lfNFe, "", {"3519-nfe.xml", "4219-nfe.xml"}},
        {lfCustom, "ABC*.xml", {"ABC1.xml"}},
        {lfXml, "", {"1-env-lot.xml", "3519-nfe.xml", "4219-nfe.xml", "ABC1.xml"}},
        {lfEnvLot, " ", {"1-env-lot.xml"}},
    };
    TStringList lista;
    for (const TCaso& c : casos) {
        // This stale entry is missing from the expected list, so ListarLogs has to clear the list
        // rather than append to it.
        lista.Add("de antes");
        host.NFe.ListarLogs(&lista, c.Filtro, c.Custom);
        std::vector<std::string> esperados;
        for (const std::string& n : c.Nomes) esperados.push_back(host.Dir / ("Log/" + n));
        EXPECT_EQ(lista.Items(), esperados) << c.Custom;
    }
    // x/y holds no step upwards, yet it is refused too: a separator alone is enough.
    ExpectRaises({
        {[&] { host.NFe.ListarLogs(nullptr, lfXml, ""); }, "EzebNFeCheckParams",
         "Parâmetro aList não foi instanciado (nil)."},
        {[&] { host.NFe.ListarLogs(&lista, lfCustom, "../*.xml"); }, "EzebNFeCheckParams",
         "Filtro de log inválido: ../*.xml"},
        {[&] { host.NFe.ListarLogs(&lista, lfNFe, "x/y"); }, "EzebNFeCheckParams", "Filtro de log inválido: x/y"},
    });
}

}  // namespace
}  // namespace zeb::test
