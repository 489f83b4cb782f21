// The portrait DANFE's page plans, without rendering: the print component fills the data
// against the recording engine, the layout then plans every page of that report. What each
// page shows (its texts and its stamps apart) and how many pages a note takes.
#include <gtest/gtest.h>

#include <sstream>

#include "DanfePdfTestSupport.h"
#include "core/zebNFeUtils.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportRun.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::TPagePlan;

// Texts and stamps are kept apart so that a phrase printed in an ordinary box cannot pass for a
// stamp, or the other way round.
struct TPaginaPlanejada {
    std::string Textos;    // every text box, one a line
    std::string Carimbos;  // every stamp, one a line
};

// The planned pages of the DANFE of the document with the parameters.
std::vector<TPaginaPlanejada> Planeja(const std::string& aXml, const std::string& aParams = "") {
    // The engine is held here as well as handed to the scope, because its recorded report is read
    // after the export.
    auto motor = std::make_shared<velkor::TRecordingReportEngine>();
    // The scope object has to live through Exportar, which is then recorded and not rendered.
    velkor::TScopedReportEngine escopo(motor);
    TzebNFeDanfe danfe;
    danfe.SetVersao(vm60);
    danfe.SetXML(aXml);
    danfe.SetParams("ModeloRetrato=" + ModeloDanfe("retrato.rtm") + "\r\n" + aParams);
    danfe.Exportar();
    // The first recorded report is the one planned; at() throws if the export recorded none, so an
    // export that produced nothing cannot look like an empty plan.
    velkor::TReportRun run(motor->Reports().at(0).Settings, {});
    std::vector<TPaginaPlanejada> paginas;
    run.ForEachPage([&](const TPagePlan& plan) {
        TPaginaPlanejada p;
        for (const velkor::TBox& box : plan.Boxes) {
            // Boxes of other kinds are skipped. The line break after each text lets a test
            // recognise an item code as a line of its own.
            if (const auto* t = std::get_if<velkor::TTextBox>(&box)) p.Textos += t->Text + "\n";
            if (const auto* s = std::get_if<velkor::TStampBox>(&box)) p.Carimbos += s->Text + "\n";
        }
        paginas.push_back(std::move(p));
    });
    return paginas;
}

bool Tem(const std::string& aTexto, const std::string& aParte) { return aTexto.find(aParte) != std::string::npos; }

// Steps that give a note a withdrawal place and no delivery place, so the two blocks can be told
// apart.
const TPassos kRetirada = {{"CPF_F02a", "12345678909"}, {"xNome_F02b", "RETIRA & CIA"}, {"xLgr_F03", "RUA B"},
                           {"nro_F04", "5"}, {"xBairro_F06", "CENTRO"}, {"cMun_F07", "3550308"},
                           {"xMun_F08", "SAO PAULO"}, {"UF_F09", "SP"}};

TEST(DanfeRetratoPlano, BlocksAndStampsOnlyWhereTheirFlagOrDataIsSet) {
    // Most cases share this one note, so what differs between them is the parameters.
    const std::string nota = Autorizada(Nota("60"));
    const std::string comLocal = Autorizada(Nota("61", kRetirada));
    // The first two lists are checked against the text boxes and the last two against the stamps.
    // An empty list checks nothing, so a case names just what it is about.
    struct TCaso {
        const char* Nome;
        std::string Xml, Params;
        std::vector<std::string> Textos, SemTextos, Carimbos, SemCarimbos;
    };
    // Unlike ExportaDanfe, Planeja adds no phrases: the plain note shows no homologation stamp
    // until a case passes FraseHomologacao. Pairs of cases change one thing at a time: the flag
    // without the data, the data without the flag, then both. The authority's message has no flag
    // and prints as soon as the reply carries it.
    const TCaso casos[] = {
        {"plain", nota, "", {"DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO"},
         {"FATURA / DUPLICATA", "LOCAL DE RETIRADA", "LOCAL DE ENTREGA"}, {},
         {"SEM VALOR FISCAL", "CANCELADA", "NFe SEM VALOR FISCAL", "DANFE em Contingência"}},
        {"invoice asked", nota, "ImprimirDuplicata=1", {"FATURA / DUPLICATA"}, {}, {}, {}},
        {"places asked", comLocal, "ImprimirLocalRetiradaEntrega=1",
         {"LOCAL DE RETIRADA", "RETIRA & CIA", "RUA B, 5", "12345678909"}, {"LOCAL DE ENTREGA"}, {}, {}},
        {"places not asked", comLocal, "", {}, {"LOCAL DE RETIRADA", "RETIRA & CIA"}, {}, {}},
        {"places asked, none in the note", nota, "ImprimirLocalRetiradaEntrega=1", {}, {"LOCAL DE RETIRADA"}, {}, {}},
        {"homologation", nota, "FraseHomologacao=SEM VALOR FISCAL", {}, {}, {"SEM VALOR FISCAL"}, {}},
        {"production", Autorizada(Nota("62", {{"tpAmb_B24", "1"}})), "FraseHomologacao=SEM VALOR FISCAL", {}, {}, {},
         {"SEM VALOR FISCAL"}},
        {"contingency", Autorizada(Nota("63", notas::Contingencia("5", "FALHA NA COMUNICACAO COM A SEFAZ"))),
         "FraseContingencia=DANFE em Contingência", {}, {"Consulta de autenticidade"}, {"DANFE em Contingência"}, {}},
        {"cancelled", ComCancelamento(nota), "ImprimirTarjaCancelada=1", {}, {}, {"CANCELADA"}, {}},
        {"denied", Autorizada(Nota("64"), "302", "Uso Denegado: Irregularidade fiscal do destinatario"),
         "ImprimirTarjaDenegada=1", {}, {}, {"NFe SEM VALOR FISCAL"}, {}},
        {"denied, stamp not asked", Autorizada(Nota("64"), "302", "Uso Denegado: Irregularidade fiscal do destinatario"),
         "", {}, {}, {}, {"NFe SEM VALOR FISCAL"}},
        {"message of the authority", ReplaceAll(nota, "</xMotivo>", "</xMotivo><cMsg>1</cMsg><xMsg>AVISO DA SEFAZ</xMsg>"),
         "", {}, {}, {"AVISO DA SEFAZ"}, {}},
        {"footers", nota, "ConfigTextoRodapeEsq=RODAPE ESQ\r\nConfigTextoRodapeDir=RODAPE DIR\r\nEmailEmitente=nf@emit.com.br",
         {"RODAPE ESQ", "RODAPE DIR", "nf@emit.com.br"}, {}, {}, {}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        const std::vector<TPaginaPlanejada> paginas = Planeja(c.Xml, c.Params);
        // Each case must fit one sheet; the checks below look at that sheet alone.
        ASSERT_EQ(paginas.size(), 1u);
        const TPaginaPlanejada& p = paginas[0];
        for (const std::string& t : c.Textos) EXPECT_TRUE(Tem(p.Textos, t)) << t;
        for (const std::string& t : c.SemTextos) EXPECT_FALSE(Tem(p.Textos, t)) << t;
        for (const std::string& t : c.Carimbos) EXPECT_TRUE(Tem(p.Carimbos, t)) << t;
        // The search is by substring, so forbidding "SEM VALOR FISCAL" also forbids the longer
        // "NFe SEM VALOR FISCAL".
        for (const std::string& t : c.SemCarimbos) EXPECT_FALSE(Tem(p.Carimbos, t)) << t;
    }
}

TEST(DanfeRetratoPlano, EpecNoteShowsTheEpecProtocol) {
    const std::string xml = Autorizada(Nota("65", notas::Contingencia("4", "FALHA NA COMUNICACAO COM A SEFAZ")));
    // The EPEC protocol comes from the parameters and not from the note's XML.
    const auto paginas = Planeja(xml, "ProtocoloEPEC=891240000000123\r\nDataHoraEPEC=10/05/2024 09:10:00");
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(Tem(paginas[0].Textos, "891240000000123")) << paginas[0].Textos;
    // The reply's own authorisation protocol must give way to the EPEC one; printing both would
    // fail here.
    EXPECT_FALSE(Tem(paginas[0].Textos, "135240000000001"));
}

TEST(DanfeRetratoPlano, EachItemOnceInOrderOverTheSheetsOfItsNote) {
    // With 150 items, 25 + 59 + 59 = 143 rows fill three sheets and 7 go to a fourth. With 990,
    // the first sheet and 16 full ones hold 25 + 944 = 969, and the last 21 make it 18 sheets.
    struct TCaso {
        int Itens, Paginas;
    };
    // 25 rows under the first sheet's blocks, 59 on each continuation sheet.
    for (const TCaso& c : {TCaso{10, 1}, TCaso{150, 4}, TCaso{990, 18}}) {
        SCOPED_TRACE(c.Itens);
        const auto paginas = Planeja(Autorizada(ComItens("66", c.Itens)));
        EXPECT_EQ(static_cast<int>(paginas.size()), c.Paginas);
        // The first sheet holds fewer rows than a continuation sheet, all of which are full
        // but the last.
        std::vector<int> porPagina;
        std::vector<std::string> codigos;
        const int total = static_cast<int>(paginas.size());
        for (int i = 0; i < total; ++i) {
            const std::string& t = paginas[static_cast<size_t>(i)].Textos;
            EXPECT_TRUE(Tem(t, "FOLHA " + std::to_string(i + 1) + "/" + std::to_string(total))) << i;
            int n = 0;
            // A code must be a whole line here, that is a whole text box, while Codigos accepts it
            // as a word among others.
            std::istringstream linhas(t);
            for (std::string l; std::getline(linhas, l);)
                if (l.size() > 1 && l[0] == 'P' && l.find_first_not_of("0123456789", 1) == std::string::npos) {
                    // The P is dropped, so the codes compare directly with the item numbers 1, 2
                    // and so on.
                    codigos.push_back(l.substr(1));
                    ++n;
                }
            porPagina.push_back(n);
        }
        ASSERT_EQ(codigos.size(), static_cast<size_t>(c.Itens));
        for (int i = 0; i < c.Itens; ++i) EXPECT_EQ(codigos[static_cast<size_t>(i)], std::to_string(i + 1));
        // With two sheets the second is also the last and may be part full, so it cannot serve as
        // the measure of a full one. For 150 items the counts are 25, 59, 59 and 7: the middle
        // ones must equal the second, and the last may be lower.
        if (total > 2) {
            EXPECT_LT(porPagina[0], porPagina[1]);
            for (int i = 2; i < total - 1; ++i) EXPECT_EQ(porPagina[static_cast<size_t>(i)], porPagina[1]) << i;
            EXPECT_LE(porPagina.back(), porPagina[1]);
        }
    }
}

TEST(DanfeRetratoPlano, LotsAndAdditionalInformationPrintUnderTheirItem) {
    const std::string xml = Autorizada(notas::RastroEMedicamento() + TPassos{{"infAdProd_V01", "COR AZUL"}});
    const auto paginas = Planeja(xml);
    ASSERT_EQ(paginas.size(), 1u);
    const std::string& t = paginas[0].Textos;
    // The quantity prints with three decimals and a comma, and the dates as day/month/year.
    const size_t lote = t.find("LOTE LOTE-A QTD. 1,000 FAB. 10/01/2024 VAL. 10/01/2026");
    EXPECT_NE(lote, std::string::npos) << t;
    EXPECT_TRUE(Tem(t, "LOTE LOTE-B")) << t;
    // The item's own information comes before its lots. A missing "COR AZUL" fails too, because
    // find then returns npos, the largest size_t.
    EXPECT_LT(t.find("COR AZUL"), lote);
}

TEST(DanfeRetratoPlano, OverflowingAdditionalInformationContinuesAfterTheItems) {
    std::string longa;
    for (int i = 0; i < 60; ++i) longa += "Informacao complementar numero " + std::to_string(i) + " da nota. ";
    const auto paginas = Planeja(Autorizada(ComItens("67", 3, notas::InfCpl(longa))));
    ASSERT_GE(paginas.size(), 1u);
    std::string todas;
    // The pages are joined because the continuation may fall on whichever sheet has room after the
    // items.
    for (const auto& p : paginas) todas += p.Textos;
    EXPECT_TRUE(Tem(todas, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"));
    EXPECT_TRUE(Tem(todas, "numero 59 da nota."));
}

}  // namespace
}  // namespace zeb::test
