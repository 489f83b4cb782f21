// The landscape and simplified DANFE and the front sides of duplex printing, exported through
// the print component and the built-in engine, read back with the PDF tools.
#include <gtest/gtest.h>

#include "DanfePdfTestSupport.h"
#include "core/zebNFeUtils.h"
#include "support/report/zebTestPdf.h"
#include "support/report/zebTestReport.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// Both models named, as a host gives them: the note's tpImp chooses.
std::string Modelos() {
    // Each entry ends with a line break, so callers can append a further option straight after the
    // result.
    return "ModeloRetrato=" + ModeloDanfe("retrato.rtm") + "\r\nModeloPaisagem=" + ModeloDanfe("paisagem.rtm") + "\r\n";
}

// The form feed counts as white space, so a page break character alone does not make a page look
// printed. An empty text is blank too.
bool Vazia(const std::string& aTexto) { return aTexto.find_first_not_of(" \t\r\n\f") == std::string::npos; }

TEST(DanfePaisagemPdf, LandscapeNoteHasEveryBlockTheKeyOnEachSheetAndEachItemOnce) {
    TTempDir pasta("danfeforma");
    // 150 items are enough to fill at least three sheets, so there is a first, a middle and a last
    // one to check; tpImp 2 asks for landscape.
    const std::string xml = Autorizada(ComItens("88", 150, {{"tpImp_B21", "2"}}));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(xml, false);
    const std::string pdf = ExportaDanfe(pasta / "paisagem.pdf", xml, Modelos());

    TPdfInfo info = PdfInfo(pdf);
    // A4 on its side in points: 297 mm / 25.4 * 72 is about 841.9 and 210 mm about 595.3, hence
    // the tolerance of 1.
    EXPECT_NEAR(info.Width, 842, 1);
    EXPECT_NEAR(info.Height, 595, 1);
    // Stops the test here, because the checks below read sheet 2 and compare the first sheet with
    // the last.
    ASSERT_GE(info.Pages, 3);
    for (int p = 1; p <= info.Pages; ++p) {
        const std::string t = PdfText(pdf, p, p);
        EXPECT_NE(t.find("FOLHA " + std::to_string(p) + "/" + std::to_string(info.Pages)), std::string::npos) << p;
        EXPECT_NE(t.find(Grupos(chave)), std::string::npos) << p;
        EXPECT_NE(t.find("DADOS DOS PRODUTOS / SERVIÇOS"), std::string::npos) << p;
    }
    const std::string t = PdfText(pdf);
    for (const char* rotulo : {"DANFE", "DOCUMENTO AUXILIAR DA", "NOTA FISCAL ELETRÔNICA", "NATUREZA DA OPERAÇÃO",
                               "PROTOCOLO DE AUTORIZAÇÃO DE USO", "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO",
                               "TRANSPORTADOR / VOLUMES TRANSPORTADOS", "CÁLCULO DO ISSQN", "DADOS ADICIONAIS",
                               "RESERVADO AO FISCO", "135240000000001 - 10/05/2024 10:00:05", "DESCONTO",
                               "BC ICMS ST"})
        EXPECT_NE(t.find(rotulo), std::string::npos) << rotulo;
    // The stub, turned along the left edge, on the first sheet only.
    const std::string desenhado = PdfDrawnText(pdf);
    // These labels are looked up in the PdfDrawnText result, unlike the upright ones above, which
    // PdfText finds.
    for (const char* rotulo : {"DATA DE RECEBIMENTO", "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR",
                               "RECEBEMOS DE EMPRESA TESTE LTDA", "NOTA FISCAL ELETRÔNICA INDICADA AO LADO",
                               "Nº 000.000.088"})
        EXPECT_NE(desenhado.find(rotulo), std::string::npos) << rotulo;
    EXPECT_EQ(PdfText(pdf, 2, 2).find("RECEBEMOS"), std::string::npos);

    const std::vector<std::string> codigos = Codigos(t);
    // Must stop on a wrong count, since the loop below indexes up to 149. The count together with
    // the code expected at each position shows that no item is lost, repeated or moved where a
    // sheet ends.
    ASSERT_EQ(codigos.size(), 150u);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(codigos[static_cast<size_t>(i)], "P" + std::to_string(i + 1));
    EXPECT_NE(PdfBarcodes(pdf, 1).find(chave), std::string::npos);
    EXPECT_NE(PdfBarcodes(pdf, info.Pages).find(chave), std::string::npos);
}

TEST(DanfePaisagemPdf, EveryOtherPrintTypeTakesThePortraitModel) {
    TTempDir pasta("danfeforma");
    for (const char* tpImp : {"1", "4"}) {
        // Both models are offered each time, so the page size, 595 wide and 842 high, shows which
        // one was taken.
        const std::string pdf =
            ExportaDanfe(pasta / "retrato.pdf", Autorizada(ComItens("89", 1, {{"tpImp_B21", tpImp}})), Modelos());
        const TPdfInfo info = PdfInfo(pdf);
        EXPECT_NEAR(info.Width, 595, 1) << tpImp;
        EXPECT_NEAR(info.Height, 842, 1) << tpImp;
        EXPECT_NE(PdfText(pdf).find("RECEBEMOS DE"), std::string::npos) << tpImp;
    }
}

TEST(DanfeFrenteVersoPdf, EachNoteStartsOnAFrontSideWhenDuplexIsOn) {
    TTempDir pasta("danfeforma");
    // 1 sheet, then 2 sheets.
    const std::string lote = "<lote>" + Autorizada(ComItens("1", 1)) + Autorizada(ComItens("2", 40)) + "</lote>";
    // Branca is the page expected to be blank. Pages count from 1, so 0 matches none of them.
    struct TCaso {
        const char* Modo;
        int Paginas;
        int Branca;  // 0: none
    };
    // With duplex on, the one-sheet note is followed by a blank back: 1 + 1 + 2 = 4 pages, page 2
    // blank. With it off, 1 + 2 = 3. The lower-case mode shows that case does not matter, and an
    // empty value acts like DESABILITADO.
    for (const TCaso& c : {TCaso{"VERTICAL", 4, 2}, TCaso{"horizontal", 4, 2}, TCaso{"DESABILITADO", 3, 0},
                           TCaso{"", 3, 0}}) {
        const std::string pdf =
            ExportaDanfe(pasta / "duplex.pdf", lote, Modelos() + "ImprimirFrenteVerso=" + c.Modo);
        ASSERT_EQ(PdfInfo(pdf).Pages, c.Paginas) << c.Modo;
        for (int p = 1; p <= c.Paginas; ++p) EXPECT_EQ(Vazia(PdfText(pdf, p, p)), p == c.Branca) << c.Modo << p;
        // The first sheet of the second note is always the last page but one: page 3 of 4 with
        // duplex on, page 2 of 3 without.
        const std::string terceira = PdfText(pdf, c.Paginas - 1, c.Paginas - 1);
        EXPECT_NE(terceira.find("FOLHA 1/2"), std::string::npos) << c.Modo;
        EXPECT_NE(terceira.find("Nº 000.000.002"), std::string::npos) << c.Modo;
    }
    // An even note needs no blank back, nor does the last one.
    const std::string pdf = ExportaDanfe(pasta / "duplex.pdf",
                                         "<lote>" + Autorizada(ComItens("2", 40)) + Autorizada(ComItens("1", 1)) +
                                             "</lote>",
                                         Modelos() + "ImprimirFrenteVerso=VERTICAL");
    // The two-sheet note already ends on a back, so the next starts on a front by itself: 2 + 1 =
    // 3.
    EXPECT_EQ(PdfInfo(pdf).Pages, 3);
}

// The simplified model under both model keys, as the main component sets it for a host
// that chose the simplified DANFE: every print type takes it.
std::string Simplificado(const std::string& aModelo = ModeloDanfe("simplificado.rtm")) {
    return "ModeloRetrato=" + aModelo + "\r\nModeloPaisagem=" + aModelo + "\r\n";
}

TEST(DanfeSimplificadoPdf, TheTotalShowsOnlyWithItsFlag) {
    TTempDir pasta("danfeforma");
    // Asks for landscape on purpose: the page must still come out 595 wide, as the simplified
    // model is set under both keys.
    const std::string xml = Autorizada(ComItens("90", 3, {{"tpImp_B21", "2"}}));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(xml, false);
    // Both 1 and -1 switch the total on; 0 and an empty value leave it off. One element has to
    // name std::pair, since bare braces alone give the loop no type to deduce.
    for (const auto& [flag, total] : {std::pair{"1", true}, {"-1", true}, {"0", false}, {"", false}}) {
        const std::string pdf = ExportaDanfe(pasta / "simplificado.pdf", xml,
                                             Simplificado() + "ImprimirVlrTotalDanfeSimplificado=" + flag);
        const TPdfInfo info = PdfInfo(pdf);
        ASSERT_EQ(info.Pages, 1) << flag;
        EXPECT_NEAR(info.Width, 595, 1);
        const std::string t = PdfText(pdf);
        for (const char* texto : {"DANFE SIMPLIFICADO", "CHAVE DE ACESSO", "PROTOCOLO DE AUTORIZAÇÃO DE USO",
                                  "135240000000001 - 10/05/2024 10:00:05", "0 - ENTRADA", "1 - SAÍDA", "EMITENTE",
                                  "DESTINATÁRIO", "EMPRESA TESTE LTDA", "12345678000195", "111222333444",
                                  "CLIENTE TESTE SA", "11222333000181", "NÚMERO", "000.000.090", "SÉRIE",
                                  "DATA DA EMISSÃO", "10/05/2024", "SP"})
            EXPECT_NE(t.find(texto), std::string::npos) << texto;
        EXPECT_NE(t.find(Grupos(chave)), std::string::npos);
        // One comparison covers both directions: the label must be there with the flag and absent
        // without it. The next line asks the same of the amount, so a figure left without its
        // label would fail.
        EXPECT_EQ(t.find("VALOR TOTAL DA NOTA") != std::string::npos, total) << flag;
        EXPECT_EQ(t.find("20,00") != std::string::npos, total) << flag;
        // No item table, no stub.
        EXPECT_TRUE(Codigos(t).empty());
        EXPECT_EQ(t.find("RECEBEMOS"), std::string::npos);
    }
    // Every round wrote to this same path, so the file read here is the one from the last round,
    // with the empty flag.
    const std::string pdf = pasta / "simplificado.pdf";
    EXPECT_NE(PdfBarcodes(pdf, 1).find(chave), std::string::npos);
    EXPECT_NE(PdfDrawnText(pdf).find("SEM VALOR FISCAL"), std::string::npos);
}

TEST(DanfeSimplificadoPdf, EachNoteOfABatchIsItsOwnBlockWithItsOwnKey) {
    TTempDir pasta("danfeforma");
    const std::string a = Autorizada(ComItens("91", 1)), b = Autorizada(ComItens("92", 1));
    const std::string ka = TzebNFeXmlUtils::getIDNotaXPath(a, false), kb = TzebNFeXmlUtils::getIDNotaXPath(b, false);
    // Without different keys, finding both in the output would not show that each note has its own
    // block.
    ASSERT_NE(ka, kb);
    // A4: both blocks on one page. A label of 100 x 150 mm: the key above the
    // identification, one block a page.
    const std::string etiqueta = WriteTestModel(pasta / "etiqueta.rtm", "DanfeSimplificado",
                                                "LarguraMm=100\r\nAlturaMm=150\r\nMargemMm=4");
    struct TCaso {
        std::string Modelo;
        int Paginas;
    };
    for (const TCaso& c : {TCaso{ModeloDanfe("simplificado.rtm"), 1}, TCaso{etiqueta, 2}}) {
        // Duplex is switched on, yet the page counts stay at 1 and 2: no blank back is put between
        // the simplified blocks. With the rule of the full DANFE, the two labels would take three
        // pages.
        const std::string pdf = ExportaDanfe(pasta / "lote.pdf", "<lote>" + a + b + "</lote>",
                                             Simplificado(c.Modelo) + "ImprimirFrenteVerso=VERTICAL");
        ASSERT_EQ(PdfInfo(pdf).Pages, c.Paginas) << c.Modelo;
        const std::string t = PdfText(pdf);
        EXPECT_NE(t.find(Grupos(ka)), std::string::npos);
        EXPECT_NE(t.find(Grupos(kb)), std::string::npos);
        std::string lidos;
        // Which page holds which key depends on the model, so the barcodes of all pages are
        // gathered before looking for either one.
        for (int p = 1; p <= c.Paginas; ++p) lidos += PdfBarcodes(pdf, p);
        EXPECT_NE(lidos.find(ka), std::string::npos) << c.Modelo;
        EXPECT_NE(lidos.find(kb), std::string::npos) << c.Modelo;
        // With one block a page, the batch order must hold: note 91 on the first page and 92 on
        // the second.
        if (c.Paginas == 2) {
            EXPECT_NE(PdfText(pdf, 1, 1).find("000.000.091"), std::string::npos);
            EXPECT_NE(PdfText(pdf, 2, 2).find("000.000.092"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zeb::test
