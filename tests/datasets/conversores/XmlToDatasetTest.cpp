// Issued notes read back into the document and saved again.
#include <gtest/gtest.h>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/conversores/zebNFeConvXmlToDataset.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebStrUtils.h"
#include "../Layout310Notes.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

// Loads issued notes through TzebNFeConvXmlToDataset, has the datasets write them out again and
// compares the result with the infNFe they came from. The tests go through Recarregar, which
// builds a new reader for every load and leaves the loaded datasets and the protocol text in the
// fixture. The round trips cover layouts 4.00 and 3.10, and the 4.00 notes are read both bare and
// inside their nfeProc. The edge cases start from one signed note and change it with Trocar, which
// replaces only the first match and records a failure when there is none, so a case is not passed
// on an unchanged note.
std::string Trocar(std::string aTexto, const std::string& aDe, const std::string& aPara) {
    const size_t p = aTexto.find(aDe);
    EXPECT_NE(p, std::string::npos) << aDe;
    if (p != std::string::npos) aTexto.replace(p, aDe.size(), aPara);
    return aTexto;
}

// After a match the search moves on by one character, so overlapping matches would count too; the
// tags counted here cannot overlap.
int Ocorrencias(const std::string& aTexto, const std::string& aParte) {
    int n = 0;
    for (size_t p = aTexto.find(aParte); p != std::string::npos; p = aTexto.find(aParte, p + 1)) ++n;
    return n;
}

// An export note of two items, each with its drawback and export registration.
TPassos ExportacaoComDetExport() {
    const TPassos exportacao = {{"+", "DETEXPORT"}, {"nDraw_I51", "20240000001"},
                                {"+", "EXPORTIND"}, {"nRE_I53", "123456789012"},
                                {"chNFe_I54", "35240512345678000195550010000000051102030405"},
                                {"qExport_I55", "1.0000"}};
    // Steps apply in order: the group appended here falls to the item the base note ends with, and
    // item 2 below carries its own copy of the same group.
    TPassos nota = notas::Exportacao() + exportacao;
    return nota + notas::Item("2", TPassos{{"CFOP_I08", "7101"}, {"orig_N11", "0"},
                                           {"CST_N12", "41"}, {"CST_Q06", "07"},
                                           {"CST_S06", "07"}} + exportacao);
}

class XmlToDatasetTest : public ::testing::Test {
protected:
    // The note loaded and saved again: its infNFe.
    std::string Recarregar(const std::string& aXml, TVersaoEsquema aVersao = pl_009k,
                           bool aExportacao = false, const std::string& aDicionario = "") {
        // A new reader for each call, so that no option or protocol text of an earlier load
        // carries over.
        TzebNFeConvXmlToDataset leitor(utils);
        leitor.SetVersaoEsquema(aVersao);
        leitor.SetUsarDatasetExportacao(aExportacao);
        // An empty aDicionario selects the 4.00 dictionary. The export flag goes to the reader and
        // to that dictionary alike, so the two agree on the export fields.
        leitor.SetXmlDicionario(aDicionario.empty() ? Dicionario400(aExportacao) : aDicionario);
        leitor.SetXml(aXml);
        std::unique_ptr<TzebNFeDataSets> ds = leitor.ConvertDataset();
        // Copied out after the conversion, because leitor ends with this method.
        dados = leitor.DadosAutorizacao().Text();
        documento = std::move(ds);
        return documento->LoteNFe()[documento->LoteNFe().Count() - 1];
    }

    TzebGovUtils utils;
    // Holds the datasets of the last load only: the next Recarregar replaces them, and dados with
    // them.
    std::unique_ptr<TzebNFeDataSets> documento;
    std::string dados;
};

TEST_F(XmlToDatasetTest, IssuedNotesComeBackAsTheyWereWritten) {
    // Has both kinds of escape: named entities, which must stay escaped, and a numeric reference,
    // which comes back as the letter itself. The two texts may therefore differ while their
    // canonical XML is the same.
    const TPassos nomeEscapado = {{"xNome_C03", "LOJA &amp; CIA &lt;MATRIZ&gt; ANDR&#233;"}};
    struct TCaso {
        const char* Nome;
        TPassos Nota;
        bool Exportacao;
    } casos[] = {
        {"Modelo55DoisItens", notas::Modelo55DoisItens() + nomeEscapado, false},
        {"RastroEMedicamento", notas::RastroEMedicamento(), false},
        {"Combustivel", notas::Combustivel(), false},
        {"Exportacao", notas::Exportacao(), true},
        {"export items with detExport", ExportacaoComDetExport(), true},
        {"Modelo65SemDestinatario", notas::Modelo65SemDestinatario(), false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::string infNFe = GerarInfNFe(c.Nota, pl_009k, c.Exportacao);
        const std::string nfe = AssinarNFe(infNFe);
        // Each note is read bare and wrapped with its protocol; both must give the same infNFe, so
        // the wrapper may not leak into the note.
        for (const std::string& xml : {nfe, NFeProc(nfe)}) {
            const std::string recarregada = Recarregar(xml, pl_009k, c.Exportacao);
            EXPECT_TRUE(MesmoXmlCanonico(infNFe, recarregada));
            // The reloaded infNFe is signed anew, since the schema describes a whole signed NFe
            // and not the infNFe alone.
            EXPECT_EQ(ErrosDoEsquema(AssinarNFe(recarregada)), "");
        }
    }
    // Entities stay as they are; a character reference is read as its character.
    const std::string infNFe = GerarInfNFe(notas::Modelo55DoisItens() + nomeEscapado, pl_009k);
    // This NFe is wrapped by hand and has no Signature, so the load is also shown to work on an
    // unsigned note.
    const std::string nome = Recarregar("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
                                        infNFe + "</NFe>");
    EXPECT_TRUE(MesmoXmlCanonico(infNFe, nome));
    EXPECT_NE(nome.find("<xNome>LOJA &amp; CIA &lt;MATRIZ&gt; ANDR\u00e9</xNome>"),
              std::string::npos)
        << nome;
}

TEST_F(XmlToDatasetTest, Layout310NotesComeBackAsTheyWereWritten) {
    // Runs the same round trip for each filler function, one of them for a note without recipient.
    for (void (*preencher)(TNotaDeTeste&) : {&notas310::NotaCompleta, &notas310::NotaSemDestinatario}) {
        TNotaDeTeste nota(pl_008i2);
        preencher(nota);
        const std::string infNFe = nota.Salvar();
        // The dictionary is passed explicitly, because Recarregar would otherwise fall back to the
        // 4.00 one.
        const std::string recarregada =
            Recarregar(AssinarNFe(infNFe), pl_008i2, false, DicionarioDoLayout("3.10"));
        EXPECT_TRUE(MesmoXmlCanonico(infNFe, recarregada));
        EXPECT_EQ(ErrosDoEsquema(AssinarNFe(recarregada), "nfe_v3.10.xsd"), "");
    }
}

TEST_F(XmlToDatasetTest, AuthorisationDataComesFromTheProtocol) {
    const std::string nfe = NotaAssinada(notas::Modelo55DoisItens());
    // The searched text Id="NFe is 7 characters long, so the 44 digits of the key start 7 places
    // after the match.
    const std::string chave = nfe.substr(nfe.find("Id=\"NFe") + 7, 44);
    const std::string digest = GetValueTag("DigestValue", nfe);
    // The protocol's tpAmb is "1" here: the line takes the note's own (homologation).
    const std::string proc = Trocar(NFeProc(nfe, "100", "Autorizado o uso da NF-e"),
                                    "<infProt><tpAmb>2</tpAmb>", "<infProt><tpAmb>1</tpAmb>");
    // Only dados matters here, so the returned infNFe is dropped.
    Recarregar(proc);
    EXPECT_EQ(dados, "tpAmb=2\r\nverAplic=SP_NFE_PL009_V4\r\nchNFe=" + chave +
                         "\r\ndhRecbto=2024-05-10T10:00:05-03:00\r\nnProt=135240000000001\r\n"
                         "digVal=" + digest + "\r\ncStat=100\r\nxMotivo=Autorizado o uso da NF-e\r\n");
    // Without a protocol the eight names still come, each with an empty value: no line is left out
    // and nothing remains from the load before.
    Recarregar(nfe);
    EXPECT_EQ(dados, "tpAmb=\r\nverAplic=\r\nchNFe=\r\ndhRecbto=\r\nnProt=\r\ndigVal=\r\ncStat=\r\n"
                     "xMotivo=\r\n");
}

TEST_F(XmlToDatasetTest, EdgesOfTheLoad) {
    const std::string nfe = NotaAssinada(notas::Modelo55DoisItens());
    const std::string nfref =
        "<NFref><refNFe>35240512345678000195550010000000011102030405</refNFe></NFref>";
    // The reference goes in before the first tpImp. These cases look for text in the result and do
    // not check it against the schema.
    const std::string comRef = Trocar(nfe, "<tpImp>", nfref + "<tpImp>");
    // An empty Erro means that the load must succeed and the two lists are checked; otherwise only
    // the message is. The first case calls Trocar twice because the note has two items: once the
    // first IPI tag has its attribute it no longer matches, so the second call reaches the next
    // one. In the last case 61 letters are one more than the 60 the layout allows for xNome.
    struct TCaso {
        const char* Caso;
        std::string Xml;
        std::vector<std::string> Contem, NaoContem;
        std::string Erro;  // part of the message raised, when the load must fail
    } casos[] = {
        {"a start tag with attributes is not found", Trocar(Trocar(nfe, "<IPI>", "<IPI x=\"1\">"), "<IPI>", "<IPI x=\"1\">"),
         {"<ICMS00>", "<PISAliq>"}, {"<IPI>", "<cEnq>"}, ""},
        {"the first occurrence wins, also in a nested element",
         Trocar(nfe, "</pag>", "</pag><infAdic><x><infCpl>DENTRO</infCpl></x><infCpl>FORA</infCpl></infAdic>"),
         {"<infAdic><infCpl>DENTRO</infCpl></infAdic>"}, {"FORA"}, ""},
        {"versao_A02 follows the schema version, not the XML",
         Trocar(nfe, "versao=\"4.00\"", "versao=\"3.99\""), {"versao=\"4.00\""}, {"3.99"}, ""},
        {"references by the newer names for a 4.00 note", comRef, {nfref}, {}, ""},
        {"references by the older names for an older note",
         Trocar(comRef, "versao=\"4.00\"", "versao=\"2.00\""), {}, {}, "refNFe_B13"},
        {"two notes are refused", "<lote>" + nfe + nfe + "</lote>", {}, {}, "2 notas"},
        {"an over-long value is refused naming its field",
         Trocar(nfe, "<xNome>EMPRESA TESTE LTDA", "<xNome>" + std::string(61, 'A')), {}, {},
         "xNome_C03"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        if (!c.Erro.empty()) {
            try {
                Recarregar(c.Xml);
                // Reached only when the load raised nothing. It records the failure without ending
                // the test, so the remaining cases still run.
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find(c.Erro), std::string::npos) << e.Message();
            }
            // A refused load gives no infNFe to search, so the checks below are skipped.
            continue;
        }
        const std::string infNFe = Recarregar(c.Xml);
        for (const std::string& s : c.Contem) EXPECT_NE(infNFe.find(s), std::string::npos) << s;
        for (const std::string& s : c.NaoContem) EXPECT_EQ(infNFe.find(s), std::string::npos) << s;
    }
}

TEST_F(XmlToDatasetTest, RepeatablePartsOnePerElement) {
    const std::string semExportacao = Recarregar(NotaAssinada(notas::Modelo55DoisItens()));
    EXPECT_EQ(Ocorrencias(semExportacao, "<detExport>"), 0);
    const std::string exportacao =
        Recarregar(AssinarNFe(GerarInfNFe(ExportacaoComDetExport(), pl_009k, true)), pl_009k, true);
    // The searched text runs from the opening tag through the drawback number to exportInd, so a
    // group counts only if its parts follow each other directly; two items give 2.
    EXPECT_EQ(Ocorrencias(exportacao, "<detExport><nDraw>20240000001</nDraw><exportInd>"), 2);
}

}  // namespace
}  // namespace zeb::test
