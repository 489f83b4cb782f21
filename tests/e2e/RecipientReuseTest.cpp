// The recipient files when lot numbers and notes are sent again, as a host that always
// sends lot "1" does, and when a recipient file cannot be written after the authority's
// answer: no authorised answer is lost.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

// One step of a host: a send of a lot with the notes of some seeds, or a query of the
// receipt of an earlier send (by its position) or of a note by its key (by its seed).
struct TPasso {
    enum { Envio, Recibo, Chave } Tipo;
    std::string Lote;
    std::vector<int> Sementes;  // Envio: the notes; Chave: the one note
    int Qual = 0;               // Recibo: which send (0-based)
    bool Alterada = false;      // Envio: the notes changed after their first signature
};
TPasso Enviar(const std::string& lote, std::vector<int> sementes) { return {TPasso::Envio, lote, sementes}; }
// The same keys with another content (so another digest), as a host that corrects and
// signs a note again.
TPasso EnviarAlterada(const std::string& lote, std::vector<int> sementes) {
    return {TPasso::Envio, lote, sementes, 0, true};
}
TPasso ConsultarRecibo(int envio) { return {TPasso::Recibo, "", {}, envio}; }
TPasso ConsultarChave(int semente) { return {TPasso::Chave, "", {semente}}; }

std::string NotasDe(const std::vector<int>& sementes, bool alteradas) {
    std::string notas;
    for (int s : sementes) notas += BuildNFeBatch(1, s);
    return alteradas ? StringReplace(notas, "<xProd>PRODUTO 1</xProd>", "<xProd>PRODUTO UM</xProd>", rfReplaceAll)
                     : notas;
}

// The key -> nProt of every protNFe with cStat 100 in an answer.
void Autorizadas(const std::string& resposta, std::map<std::string, std::string>& aChaves) {
    for (size_t p = resposta.find("<infProt"); p != std::string::npos; p = resposta.find("<infProt", p + 1)) {
        const std::string inf = resposta.substr(p, resposta.find("</infProt>", p) - p);
        if (GetValueTag("cStat", inf) == "100") aChaves[GetValueTag("chNFe", inf)] = GetValueTag("nProt", inf);
    }
}

int Contar(const std::vector<std::string>& nomes, const std::string& sufixo) {
    int n = 0;
    for (const std::string& nome : nomes) n += EndsStr(sufixo, nome) ? 1 : 0;
    return n;
}

TEST(RecipientReuse, EveryAuthorisedNoteGetsItsFileWhateverTheReuseAndOrder) {
    struct TCaso {
        const char* Nome;
        std::vector<TPasso> Passos;
        std::vector<int> Autorizadas;  // seeds of the notes that end with a recipient file
    };
    const TCaso casos[] = {
        {"lot 1 twice, receipts in send order",
         {Enviar("1", {60}), Enviar("1", {61}), ConsultarRecibo(0), ConsultarRecibo(1)}, {60, 61}},
        {"lot 1 twice, receipts in reverse order",
         {Enviar("1", {60}), Enviar("1", {61}), ConsultarRecibo(1), ConsultarRecibo(0)}, {60, 61}},
        {"lot 1 three times, two notes each",
         {Enviar("1", {60, 61}), Enviar("1", {62, 63}), Enviar("1", {64}), ConsultarRecibo(1),
          ConsultarRecibo(0), ConsultarRecibo(2)},
         {60, 61, 62, 63, 64}},
        {"the same note twice (a duplicate)",
         {Enviar("1", {60}), Enviar("1", {60}), ConsultarRecibo(1), ConsultarRecibo(0)}, {60}},
        {"lot 1 twice, the notes queried by key",
         {Enviar("1", {60}), Enviar("1", {61}), ConsultarChave(60), ConsultarChave(61)}, {60, 61}},
        {"a note changed and sent again in another lot, queried by key",
         {Enviar("1", {60}), EnviarAlterada("2", {60}), ConsultarChave(60)}, {60}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TNFeHost host;
        host.UseExceptionLogFolder();
        std::vector<std::string> recibos;
        std::map<std::string, std::string> autorizadas;  // key -> nProt of the answers
        int envios = 0;
        for (const TPasso& p : c.Passos) {
            switch (p.Tipo) {
                case TPasso::Envio:
                    recibos.push_back(ObterNumRecibo(host.NFe.EnviarNF(p.Lote, host.NFe.AssinarNota(NotasDe(p.Sementes, p.Alterada)), false)));
                    ++envios;
                    break;
                case TPasso::Recibo:
                    Autorizadas(host.NFe.ConsultarRecibo(recibos.at(p.Qual)), autorizadas);
                    break;
                case TPasso::Chave:
                    Autorizadas(host.NFe.ConsultarNF(NFeKey(p.Sementes[0])), autorizadas);
                    break;
            }
        }
        EXPECT_EQ(host.ExceptionLog().find(" - Ezeb"), std::string::npos) << host.ExceptionLog();
        ASSERT_EQ(autorizadas.size(), c.Autorizadas.size());
        std::vector<std::string> esperados;
        for (int s : c.Autorizadas) esperados.push_back(NFeKey(s) + "-nfe.xml");
        std::sort(esperados.begin(), esperados.end());
        std::vector<std::string> arquivos;  // the index files (bare numbers) aside
        for (const std::string& nome : host.Files("XmlDestinatario/"))
            if (nome.find('-') != std::string::npos) arquivos.push_back(nome);
        EXPECT_EQ(arquivos, esperados);
        for (int s : c.Autorizadas) {
            const std::string chave = NFeKey(s);
            SCOPED_TRACE(chave);
            const std::string texto = host.Read("XmlDestinatario/" + chave + "-nfe.xml");
            ExpectSoundNFeProc(host, texto);
            EXPECT_EQ(ObterNotaID(texto), chave);
            EXPECT_EQ(GetValueTagFilho("protNFe", "nProt", texto), autorizadas[chave]);
        }
        // Every exchange is still on disk: a send log and an answer log per send.
        const std::vector<std::string> logs = host.Files("Log/");
        EXPECT_EQ(Contar(logs, "-env-lot.xml"), envios);
        EXPECT_EQ(Contar(logs, "-rec.xml") - Contar(logs, "-ped-rec.xml") - Contar(logs, "-pro-rec.xml"), envios);
    }
}

// A directory where the recipient file goes: the file cannot be written, even by root
// (who writes into read-only folders).
TEST(RecipientReuse, AFileThatCannotBeWrittenKeepsTheAnswerAndIsWrittenByTheSameQueryLater) {
    struct TCaso {
        const char* Nome;
        std::function<std::string(TNFeHost&, const std::string& recibo)> Consultar;
    };
    const TCaso casos[] = {
        {"receipt query", [](TNFeHost& h, const std::string& recibo) { return h.NFe.ConsultarRecibo(recibo); }},
        {"note query", [](TNFeHost& h, const std::string&) { return h.NFe.ConsultarNF(NFeKey(70)); }},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TNFeHost host;
        host.UseExceptionLogFolder();
        const std::string chave = NFeKey(70);
        const std::string recibo =
            ObterNumRecibo(host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFeBatch(2, 70)), false));
        const std::string arquivo = host.Dir / ("XmlDestinatario/" + chave + "-nfe.xml");
        ASSERT_TRUE(ForceDirectories(arquivo + "/"));

        const std::string resposta = c.Consultar(host, recibo);
        EXPECT_NE(resposta.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << resposta;
        EXPECT_EQ(Count(resposta, "<cStat>100</cStat>"), 2);  // both notes; or the query's and the note's
        const std::string log = host.ExceptionLog();
        EXPECT_NE(log.find("EzebNFeXmlDestinatario : "), std::string::npos) << log;
        EXPECT_NE(log.find(chave), std::string::npos) << log;

        ASSERT_TRUE(RemoveDir(arquivo));
        c.Consultar(host, recibo);
        const std::string texto = host.Read("XmlDestinatario/" + chave + "-nfe.xml");
        ExpectSoundNFeProc(host, texto);
        EXPECT_EQ(ObterNotaID(texto), chave);
    }
}

}  // namespace
}  // namespace zeb::test
