// The portrait DANFE exported through the print component and the built-in engine, read
// back with the PDF tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DanfePdfTestSupport.h"
#include "core/zebNFeUtils.h"
#include "support/report/zebTestPdf.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// The file name is fixed, so two exports into one folder share danfe.pdf: read the first result
// before making the second. aMais is appended as further "name=value" lines.
std::string Exporta(const TTempDir& aPasta, const std::string& aXml, const std::string& aMais = "") {
    return ExportaDanfe(aPasta / "danfe.pdf", aXml, "ModeloRetrato=" + ModeloDanfe("retrato.rtm") + "\r\n" + aMais);
}

TEST(DanfeRetratoPdf, ManyItemsFlowOverSheetsWithTheKeyOnEach) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("77", 150));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(xml, false);
    const std::string pdf = Exporta(pasta, xml);

    TPdfInfo info = PdfInfo(pdf);
    // A4 upright in points: 210 x 297 mm is about 595.3 x 841.9, hence the tolerance of one point.
    EXPECT_NEAR(info.Width, 595, 1);
    EXPECT_NEAR(info.Height, 842, 1);
    // A lower bound is enough here; the exact count for 150 items is held by the page plan tests.
    // Stopping here keeps the loop below from passing on too few sheets.
    ASSERT_GE(info.Pages, 3);
    const std::string grupos = Grupos(chave);
    // The text is taken one page at a time, so that a key or heading on one sheet cannot satisfy
    // the check of another.
    for (int p = 1; p <= info.Pages; ++p) {
        std::string t = PdfText(pdf, p, p);
        EXPECT_NE(t.find("FOLHA " + std::to_string(p) + "/" + std::to_string(info.Pages)), std::string::npos) << p;
        EXPECT_NE(t.find(grupos), std::string::npos) << p;
        EXPECT_NE(t.find("DADOS DOS PRODUTOS / SERVIÇOS"), std::string::npos) << p;
    }
    // These labels need to appear somewhere in the document, not on each sheet, so the text of the
    // whole file is searched.
    const std::string t = PdfText(pdf);
    for (const char* rotulo : {"DANFE", "DOCUMENTO AUXILIAR DA", "NOTA FISCAL ELETRÔNICA", "DATA DE RECEBIMENTO",
                               "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "NATUREZA DA OPERAÇÃO",
                               "PROTOCOLO DE AUTORIZAÇÃO DE USO", "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO",
                               "TRANSPORTADOR / VOLUMES TRANSPORTADOS", "CÁLCULO DO ISSQN", "DADOS ADICIONAIS",
                               "RESERVADO AO FISCO", "135240000000001 - 10/05/2024 10:00:05"})
        EXPECT_NE(t.find(rotulo), std::string::npos) << rotulo;
    // No ImprimirDuplicata was passed, so the invoice block must stay out.
    EXPECT_EQ(t.find("FATURA / DUPLICATA"), std::string::npos);
    // Stamps are looked for in the drawn text and labels in the page text; the two readers are not
    // interchangeable in these tests.
    EXPECT_NE(PdfDrawnText(pdf).find("SEM VALOR FISCAL"), std::string::npos);
    EXPECT_EQ(PdfDrawnText(pdf).find("CANCELADA"), std::string::npos);
    // Every item exactly once, in order.
    const std::vector<std::string> codigos = Codigos(t);
    // The count must hold before the loop indexes up to 149. A repeated or lost item changes it,
    // and a swapped pair fails the comparison below.
    ASSERT_EQ(codigos.size(), 150u);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(codigos[static_cast<size_t>(i)], "P" + std::to_string(i + 1));

    // The barcode carries the key undivided, unlike the printed text, which is searched in groups
    // of four.
    EXPECT_NE(PdfBarcodes(pdf, 1).find(chave), std::string::npos);
    for (const TPdfFont& f : PdfFonts(pdf)) {
        EXPECT_TRUE(f.Embedded) << f.Name;
        EXPECT_NE(f.Name.find("Liberation"), std::string::npos) << f.Name;
    }
}

TEST(DanfeRetratoPdf, InvoiceBlockOnlyWhenAsked) {
    TTempDir pasta("danfepdf");
    // One XML serves both exports, so the parameter is the sole difference between the missing and
    // the present block.
    const std::string xml = Autorizada(ComItens("78", 2));
    EXPECT_EQ(PdfText(Exporta(pasta, xml)).find("FATURA / DUPLICATA"), std::string::npos);
    EXPECT_NE(PdfText(Exporta(pasta, xml, "ImprimirDuplicata=1")).find("FATURA / DUPLICATA"), std::string::npos);
}

TEST(DanfeRetratoPdf, EachNoteOfABatchIsItsOwnGroupWithItsOwnItems) {
    TTempDir pasta("danfepdf");
    // Two notes sharing a number: neither shows the other's items.
    const std::string pdf = Exporta(pasta, "<lote>" + Autorizada(ComItens("9", 2)) +
                                                Autorizada(ComItens("9", 3, {{"cNF_B03", "87654321"}})) + "</lote>");
    // With one sheet per note, page p belongs to note p, and the loop below indexes the keys and
    // codes on that basis.
    ASSERT_EQ(PdfInfo(pdf).Pages, 2);
    // The notes are rebuilt from the same steps to get each key on its own, since the batch text
    // holds both. This needs the helpers to give the same key for the same steps.
    const std::string chaves[] = {TzebNFeXmlUtils::getIDNotaXPath(Autorizada(ComItens("9", 2)), false),
                                  TzebNFeXmlUtils::getIDNotaXPath(
                                      Autorizada(ComItens("9", 3, {{"cNF_B03", "87654321"}})), false)};
    for (int p = 1; p <= 2; ++p) {
        EXPECT_NE(PdfBarcodes(pdf, p).find(chaves[p - 1]), std::string::npos) << p;
        const std::string t = PdfText(pdf, p, p);
        // Numbering restarts with each note: the second sheet also reads 1/1, not 2/2.
        EXPECT_NE(t.find("FOLHA 1/1"), std::string::npos) << p;
        // Codes restart at P1 in each note, so items leaking from the first into the second would
        // give P1 P2 P1 P2 P3 instead of P1 P2 P3.
        const std::vector<std::string> esperados[] = {{"P1", "P2"}, {"P1", "P2", "P3"}};
        EXPECT_EQ(Codigos(t), esperados[p - 1]);
    }
}

TEST(DanfeRetratoPdf, ContingencyNoteCarriesItsDataBarcode) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("31", 1, notas::Contingencia("5", "FALHA NA COMUNICACAO COM A SEFAZ")));
    const std::string pdf = Exporta(pasta, xml);
    // The expected contingency code is computed by the data component from the same XML, so the
    // test compares the drawn barcode with the data and not with a fixed number.
    TzebNFeDanfeDados60 dados;
    dados.SetXml(xml);
    const std::string offline = dados.CodigoBarrasNFeOffline();
    // The length is checked first because an empty string would be found in whatever the barcode
    // reader returns.
    ASSERT_EQ(offline.size(), 36u);
    const std::string lidos = PdfBarcodes(pdf, 1);
    EXPECT_NE(lidos.find(offline), std::string::npos) << lidos;
    // The contingency barcode comes in addition to the one of the key; both must be readable on
    // the first page.
    EXPECT_NE(lidos.find(TzebNFeXmlUtils::getIDNotaXPath(xml, false)), std::string::npos) << lidos;
    EXPECT_NE(PdfDrawnText(pdf).find("DANFE em Contingência"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

TEST(DanfeRetratoPdf, NotesOfEachKindShowTheirProtocolStampsAndAmounts) {
    TTempDir pasta("danfepdf");
    // Sixty numbered sentences: finding "numero 59" proves that the end of the text was printed
    // and not cut off.
    std::string longa;
    for (int i = 0; i < 60; ++i) longa += "Informacao complementar numero " + std::to_string(i) + " da nota. ";
    // Textos are sought in the page text, Carimbos and SemCarimbos in the drawn text. An empty
    // list checks nothing.
    struct TCaso {
        const char* Nome;
        std::string Xml, Params;
        std::vector<std::string> Textos, Carimbos, SemCarimbos;
    };
    // ExportaDanfe passes the homologation phrase in each case, so "production" shows that tpAmb 1
    // alone keeps it off. "NFe SEM VALOR FISCAL" contains "SEM VALOR FISCAL": a case can require
    // the short one and forbid the long one, as "amounts" does, but not the reverse. Amounts enter
    // as 1234.50 and must print as 1.234,50.
    const TCaso casos[] = {
        {"amounts", Autorizada(ComItens("32", 1, {{"vUnCom_I10a", "617.25"}, {"vProd_I11", "1234.50"}})), "",
         {"1.234,50", "617,25"}, {"SEM VALOR FISCAL"}, {"CANCELADA", "NFe SEM VALOR FISCAL"}},
        {"production", Autorizada(ComItens("33", 1, {{"tpAmb_B24", "1"}})), "", {}, {}, {"SEM VALOR FISCAL"}},
        {"epec", Autorizada(ComItens("34", 1, notas::Contingencia("4", "FALHA NA COMUNICACAO COM A SEFAZ"))),
         "ProtocoloEPEC=891240000000123\r\nDataHoraEPEC=10/05/2024 09:10:00", {"891240000000123"},
         {"DANFE em Contingência"}, {}},
        {"cancelled", ComCancelamento(Autorizada(ComItens("35", 1))), "ImprimirTarjaCancelada=1", {}, {"CANCELADA"}, {}},
        {"denied", Autorizada(ComItens("36", 1), "302", "Uso Denegado: Irregularidade fiscal do destinatario"),
         "ImprimirTarjaDenegada=1", {}, {"NFe SEM VALOR FISCAL", "Uso Denegado: Irregularidade fiscal do destinatario"},
         {"CANCELADA"}},
        {"overflowing information", Autorizada(ComItens("37", 2, notas::InfCpl(longa))), "",
         {"CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES", "numero 59 da nota."}, {}, {}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Each case writes the same file, so both texts are read before the next turn.
        const std::string pdf = Exporta(pasta, c.Xml, c.Params);
        const std::string texto = PdfText(pdf), desenhado = PdfDrawnText(pdf);
        for (const std::string& t : c.Textos) EXPECT_NE(texto.find(t), std::string::npos) << t;
        for (const std::string& t : c.Carimbos) EXPECT_NE(desenhado.find(t), std::string::npos) << t;
        for (const std::string& t : c.SemCarimbos) EXPECT_EQ(desenhado.find(t), std::string::npos) << t;
    }
}

TEST(DanfeRetratoPdf, HtmlExportAndATargetThatCannotBeWritten) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("38", 2));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(xml, false);
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    danfe.SetXML(xml);
    const std::string modelo = "ModeloRetrato=" + ModeloDanfe("retrato.rtm") + "\r\n";
    // Format 2 gives HTML here, while the PDF exports use 1.
    danfe.SetParams(modelo + "SalvarComo=" + (pasta / "danfe.html") + "\r\nFormatoExportacao=2");
    danfe.Exportar();
    const std::string html = ReadFile(pasta / "danfe.html");
    EXPECT_NE(html.find("<html"), std::string::npos);
    EXPECT_NE(html.find("CHAVE DE ACESSO"), std::string::npos);
    // Two groups with a space between them are enough to show that the key is printed in groups of
    // four.
    EXPECT_NE(html.find(chave.substr(0, 4) + " " + chave.substr(4, 4)), std::string::npos);
    // A folder that is a file: the export fails and leaves nothing behind.
    WriteFile(pasta / "arquivo", "x");
    // The same component is used again: version and XML stay set, and just the parameters change.
    // The parent of the target is a plain file, so no folder can be made there.
    danfe.SetParams(modelo + "SalvarComo=" + (pasta / "arquivo/danfe.pdf") + "\r\nFormatoExportacao=1");
    EXPECT_THROW(danfe.Exportar(), EzebException);
    std::vector<std::string> restantes;
    // Directory order is unspecified, hence the sort below. The file name turns into a std::string
    // through the path's implicit conversion to its native string type, which is std::string on
    // POSIX systems.
    for (const auto& e : std::filesystem::directory_iterator(pasta.Path())) restantes.push_back(e.path().filename());
    std::sort(restantes.begin(), restantes.end());
    // The earlier HTML and the blocking file remain, and no partial PDF or temporary file may join
    // them.
    EXPECT_EQ(restantes, (std::vector<std::string>{"arquivo", "danfe.html"}));
}

}  // namespace
}  // namespace zeb::test
