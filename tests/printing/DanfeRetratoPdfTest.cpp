// The portrait DANFE exported through the print component and the built-in engine, read
// back with the PDF tools.
#include <gtest/gtest.h>

#include "DanfePdfTestSupport.h"
#include "core/zebNFeUtils.h"
#include "support/report/zebTestPdf.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

std::string Exporta(const TTempDir& aPasta, const std::string& aXml, const std::string& aMais = "") {
    return ExportaDanfe(aPasta / "danfe.pdf", aXml, "ModeloRetrato=" + ModeloDanfe("retrato.rtm") + "\r\n" + aMais);
}

TEST(DanfeRetratoPdf, ManyItemsFlowOverSheetsWithTheKeyOnEach) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("77", 150));
    const std::string chave = TzebNFeXmlUtils::getIDNotaXPath(xml, false);
    const std::string pdf = Exporta(pasta, xml);

    TPdfInfo info = PdfInfo(pdf);
    EXPECT_NEAR(info.Width, 595, 1);
    EXPECT_NEAR(info.Height, 842, 1);
    ASSERT_GE(info.Pages, 3);
    const std::string grupos = Grupos(chave);
    for (int p = 1; p <= info.Pages; ++p) {
        std::string t = PdfText(pdf, p, p);
        EXPECT_NE(t.find("FOLHA " + std::to_string(p) + "/" + std::to_string(info.Pages)), std::string::npos) << p;
        EXPECT_NE(t.find(grupos), std::string::npos) << p;
        EXPECT_NE(t.find("DADOS DOS PRODUTOS / SERVIÇOS"), std::string::npos) << p;
    }
    const std::string t = PdfText(pdf);
    for (const char* rotulo : {"DANFE", "DOCUMENTO AUXILIAR DA", "NOTA FISCAL ELETRÔNICA", "DATA DE RECEBIMENTO",
                               "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "NATUREZA DA OPERAÇÃO",
                               "PROTOCOLO DE AUTORIZAÇÃO DE USO", "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO",
                               "TRANSPORTADOR / VOLUMES TRANSPORTADOS", "CÁLCULO DO ISSQN", "DADOS ADICIONAIS",
                               "RESERVADO AO FISCO", "135240000000001 - 10/05/2024 10:00:05"})
        EXPECT_NE(t.find(rotulo), std::string::npos) << rotulo;
    EXPECT_EQ(t.find("FATURA / DUPLICATA"), std::string::npos);
    EXPECT_NE(PdfDrawnText(pdf).find("SEM VALOR FISCAL"), std::string::npos);
    EXPECT_EQ(PdfDrawnText(pdf).find("CANCELADA"), std::string::npos);
    // Every item exactly once, in order.
    const std::vector<std::string> codigos = Codigos(t);
    ASSERT_EQ(codigos.size(), 150u);
    for (int i = 0; i < 150; ++i) EXPECT_EQ(codigos[static_cast<size_t>(i)], "P" + std::to_string(i + 1));

    EXPECT_NE(PdfBarcodes(pdf, 1).find(chave), std::string::npos);
    for (const TPdfFont& f : PdfFonts(pdf)) {
        EXPECT_TRUE(f.Embedded) << f.Name;
        EXPECT_NE(f.Name.find("Liberation"), std::string::npos) << f.Name;
    }
}

TEST(DanfeRetratoPdf, InvoiceBlockOnlyWhenAsked) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("78", 2));
    EXPECT_EQ(PdfText(Exporta(pasta, xml)).find("FATURA / DUPLICATA"), std::string::npos);
    EXPECT_NE(PdfText(Exporta(pasta, xml, "ImprimirDuplicata=1")).find("FATURA / DUPLICATA"), std::string::npos);
}

TEST(DanfeRetratoPdf, EachNoteOfABatchIsItsOwnGroupWithItsOwnItems) {
    TTempDir pasta("danfepdf");
    // Two notes sharing a number: neither shows the other's items.
    const std::string pdf = Exporta(pasta, "<lote>" + Autorizada(ComItens("9", 2)) +
                                                Autorizada(ComItens("9", 3, {{"cNF_B03", "87654321"}})) + "</lote>");
    ASSERT_EQ(PdfInfo(pdf).Pages, 2);
    for (int p = 1; p <= 2; ++p) {
        const std::string t = PdfText(pdf, p, p);
        EXPECT_NE(t.find("FOLHA 1/1"), std::string::npos) << p;
        const std::vector<std::string> esperados[] = {{"P1", "P2"}, {"P1", "P2", "P3"}};
        EXPECT_EQ(Codigos(t), esperados[p - 1]);
    }
}

TEST(DanfeRetratoPdf, ContingencyNoteCarriesItsDataBarcode) {
    TTempDir pasta("danfepdf");
    const std::string xml = Autorizada(ComItens("31", 1, notas::Contingencia("5", "FALHA NA COMUNICACAO COM A SEFAZ")));
    const std::string pdf = Exporta(pasta, xml);
    TzebNFeDanfeDados60 dados;
    dados.SetXml(xml);
    const std::string offline = dados.CodigoBarrasNFeOffline();
    ASSERT_EQ(offline.size(), 36u);
    const std::string lidos = PdfBarcodes(pdf, 1);
    EXPECT_NE(lidos.find(offline), std::string::npos) << lidos;
    EXPECT_NE(lidos.find(TzebNFeXmlUtils::getIDNotaXPath(xml, false)), std::string::npos) << lidos;
    EXPECT_NE(PdfDrawnText(pdf).find("DANFE em Contingência"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
