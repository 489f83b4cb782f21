// The rejection lists on real notes: notes built through the datasets component with the
// real layout 2.00 and 3.10 dictionaries, saved with both rule switches on under each schema
// version that has a list, the clock at the note's issue time. A valid note runs every entry
// of its list once, in list order, and passes; a note broken in one family fails Salvar
// with that family's first rule, while the note is already in LoteNFe; the same note with
// that id among the exceptions passes. The example program shows the same to a host.
#include <gtest/gtest.h>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeDataSets.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/NFeRuleRoad.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

constexpr TVersaoEsquema kVersoes[] = {pl_006e, pl_006r, pl_006s, pl_008a, pl_008b, pl_008g, pl_008i2};

// The list's ids in run order.
std::vector<std::string> IdsDaLista(TVersaoEsquema aVersao) {
    std::vector<std::string> ids;
    for (const TLinhaCatalogo& l : ListaDoCatalogo(aVersao)) ids.push_back(l.Id);
    return ids;
}

// What a save with both switches runs: the maker's four fix-up rules, then the list.
std::vector<std::string> RodadasEsperadas(TVersaoEsquema aVersao) {
    std::vector<std::string> ids = {"Korvi1", "Korvi2", "Korvi3", "Korvi4"};
    for (const std::string& id : IdsDaLista(aVersao)) ids.push_back(id);
    return ids;
}

struct TSalvamento {
    std::vector<std::string> Rodadas;
    std::string Falha;  // "" = passed
    int Notas = 0;
    TDataSetState Estado = dsInactive;
    std::string Nota;
};

TSalvamento Salvar(TVersaoEsquema aVersao, const TPassos& aNota, const std::string& aExcecoes = "") {
    TzebNFeDataSets ds;
    ds.SetVersaoEsquema(aVersao);
    ds.SetXMLDicionario(DicionarioDaVersao(aVersao));
    ds.SetValidaRegrasNegocio(true);
    ds.SetValidaRegrasNegocioKorvi(true);
    ds.SetExcecoesDeRegras(aExcecoes);
    Preencher(ds, aNota);
    TSalvamento s;
    {
        TRodadaDeRegras rodada(EmissaoDaNotaBase(aVersao) + 1.0 / 1440);
        try {
            ds.Salvar();
        } catch (const EzebNFeRuleException& e) {
            s.Falha = e.Message();
        }
        s.Rodadas = rodada.Rodadas;
    }
    s.Notas = ds.LoteNFe().Count();
    s.Estado = ds.State();
    if (s.Notas > 0) s.Nota = ds.LoteNFe()[0];
    return s;
}

// An interstate sale to a final consumer who is not a contributor, and the destination
// state's share of its ICMS (domestic origin at 12 %, the destination's 40 % of 2016).
TPassos ConsumidorFinal(TVersaoEsquema v) {
    return casos::OutraUF(v) + TPassos{{"CFOP_I08", "6102"}, {"indFinal_B25a", "1"}, {"indIEDest_E16a", "9"},
                                       {"IE_E17", ""}};
}
TPassos Partilha() {
    return {{"vBCUFDest_NA03", "100.00"}, {"pFCPUFDest_NA05", "2.00"}, {"pICMSUFDest_NA07", "20.00"},
            {"pICMSInter_NA09", "12.00"}, {"pICMSInterPart_NA11", "40.00"}, {"vFCPUFDest_NA13", "2.00"},
            {"vICMSUFDest_NA15", "3.20"}, {"vICMSUFRemet_NA17", "4.80"}, {"vFCPUFDest_W04c", "2.00"},
            {"vICMSUFDest_W04e", "3.20"}, {"vICMSUFRemet_W04g", "4.80"}};
}
// A fuel item: its ANP product code and the state of consumption, by layout.
TPassos Combustivel(TVersaoEsquema v) {
    if (v < pl_008a) return {{"CFOP_I08", "5656"}, {"cProdANP_L102", "320102001"}, {"UFCons_L120", "SP"}};
    return {{"CFOP_I08", "5656"}, {"cProdANP_LA02", "320102001"}, {"UFCons_LA06", "SP"},
            {"CNPJ_X04", "11222333000181"}};  // a fuel sale names its carrier
}

// The reference of a complementary or returned note: an earlier note of the issuer.
TPassos Referencia(TVersaoEsquema v) {
    return {{"+", "NREF"},
            {v >= pl_008a ? "refNFe_BA02" : "refNFe_B13", "35130312345678000195550010000010011102030407"}};
}
// An entry of goods imported from abroad: the import declaration with two additions and the
// import tax.
TPassos Importacao(TVersaoEsquema v) {
    TPassos di = {{"+", "DI"},           {"nDI_I19", "1234567890"}, {"dDI_I20", v >= pl_008a ? "2016-08-01" : "2013-03-01"},
                  {"xLocDesemb_I21", "SANTOS"}, {"UFDesemb_I22", "SP"}, {"dDesemb_I23", v >= pl_008a ? "2016-08-02" : "2013-03-02"},
                  {"cExportador_I24", "EXP1"}};
    if (v >= pl_008a) di = di + TPassos{{"tpViaTransp_I23a", "1"}, {"vAFRMM_I23b", "10.00"}, {"tpIntermedio_I23c", "1"}};
    TPassos adicoes = {{"+", "ADI"}, {"nAdicao_I26", "1"}, {"nSeqAdic_I27", "1"}, {"cFabricante_I28", "FAB1"},
                       {"+", "ADI"}, {"nAdicao_I26", "2"}, {"nSeqAdic_I27", "2"}, {"cFabricante_I28", "FAB1"}};
    TPassos nota = casos::Exterior() + TPassos{{"tpNF_B11", "0"}, {"CFOP_I08", "3102"}, {"orig_N11", "1"},
                                               {"vBC_P02", "100.00"}, {"vDespAdu_P03", "0.00"}, {"vII_P04", "0.00"},
                                               {"vIOF_P05", "0.00"}};
    // Layout 3.10 wants the IPI group of an imported good (here not taxed on entry).
    if (v >= pl_008a)
        nota = nota + TPassos{{"idDest_B11a", "3"}, {"indIEDest_E16a", "9"}, {"idEstrangeiro_E03a", "X1234567"},
                              {"cEnq_O06", "999"}, {"CST_O09", "03"}};
    return nota + di + adicoes;
}

// The base item as a service with ISSQN. Layout 3.10 wants the item without its ICMS group
// (a service item carries ISSQN instead), the ISSQN item's indicators and the service's date
// of competence; with no ICMS origin the item leaves the goods' totals (products, ICMS, PIS
// and COFINS) for the services' ones, so the note's total is the service alone.
TPassos ItemDeServico(TVersaoEsquema v) {
    if (v < pl_008a) return casos::Servico();
    return casos::Servico() + TPassos{{"orig_N11", ""},      {"CST_N12", ""},         {"modBC_N13", ""},
                                      {"vBC_N15", ""},       {"pICMS_N16", ""},       {"vICMS_N17", ""},
                                      {"indISS_U12", "1"},   {"indIncentivo_U17", "2"}, {"vBC_W03", "0.00"},
                                      {"vICMS_W04", "0.00"}, {"vProd_W07", "0.00"},   {"vPIS_W13", "0.00"},
                                      {"vCOFINS_W14", "0.00"}, {"vNF_W16", "100.00"},
                                      {"dCompet_W22a", "2016-08-10"}};
}

struct TNotaAceita {
    const char* Nome;
    TPassos Mudancas;
    const char* Traz = "";     // a group the saved note must carry, when given
    const char* NaoTraz = "";  // and one it must not
};

// The notes each list is shown to accept.
std::vector<TNotaAceita> NotasAceitas(TVersaoEsquema v) {
    std::vector<TNotaAceita> notas = {
        {"plain sale", {}},
        {"sale to another state", casos::OutraUF(v)},
        {"export to a recipient abroad",
         casos::ItemExportado(v) + (v >= pl_008a ? TPassos{{"idEstrangeiro_E03a", "X1234567"}} : TPassos{})},
        {"fuel item", Combustivel(v)},
        {"complementary note", TPassos{{"finNFe_B25", "2"}} + Referencia(v)},
        {"return of goods", TPassos{{"finNFe_B25", v >= pl_008a ? "4" : "1"}, {"CFOP_I08", "5202"}} + Referencia(v)},
        {"import with declarations and additions", Importacao(v)},
        {"ISSQN item", ItemDeServico(v), "<ISSQN>", v >= pl_008a ? "<ICMS>" : ""},
    };
    if (v >= pl_008g) notas.push_back({"interstate sale to a final consumer", ConsumidorFinal(v) + Partilha()});
    return notas;
}

TEST(RejectionLists, AcceptedNotesRunTheirWholeListOnceInOrder) {
    for (TVersaoEsquema v : kVersoes) {
        SCOPED_TRACE(VersaoEsquemaToStr(v));
        const std::vector<std::string> lista = RodadasEsperadas(v);
        for (const TNotaAceita& n : NotasAceitas(v)) {
            SCOPED_TRACE(n.Nome);
            const TSalvamento s = Salvar(v, NotaBase(v) + n.Mudancas);
            EXPECT_EQ(s.Falha, "");
            EXPECT_EQ(s.Rodadas, lista);
            ASSERT_EQ(s.Notas, 1);
            if (*n.Traz) {
                EXPECT_NE(s.Nota.find(n.Traz), std::string::npos) << s.Nota;
            }
            if (*n.NaoTraz) {
                EXPECT_EQ(s.Nota.find(n.NaoTraz), std::string::npos) << s.Nota;
            }
            if (v >= pl_008a) {
                const std::string assinada = AssinarNFe(s.Nota);
                EXPECT_EQ(ErrosDoEsquema(assinada, "nfe_v3.10.xsd"), "");
                EXPECT_TRUE(AssinaturaConfere(assinada));
            }
        }
    }
}

TEST(RejectionLists, TheListSizesAndTheConditionalEntries) {
    EXPECT_EQ(IdsDaLista(pl_006e).size(), 91u);
    EXPECT_EQ(IdsDaLista(pl_006r).size(), 102u);
    EXPECT_EQ(IdsDaLista(pl_008i2).size(), 183u);
    EXPECT_EQ(LinhaDoCatalogo(pl_006s, IdsDaLista(pl_006s)[93]).Classe, "TzebNFeGN16_NT006_2013");
    EXPECT_EQ(LinhaDoCatalogo(pl_008a, IdsDaLista(pl_008a)[177]).Classe, "TzebNFeGW16_NT005_2013");
}

// A note broken in one family, under the lists where that family's rule runs.
struct TNotaQuebrada {
    const char* Familia;
    std::vector<TVersaoEsquema> Versoes;
    TPassos Mudancas;
    const char* Id;
};

TEST(RejectionLists, ANoteBrokenInOneFamilyFailsWithItsRuleAndPassesWhenExcepted) {
    const std::vector<TVersaoEsquema> todas(std::begin(kVersoes), std::end(kVersoes));
    const std::vector<TVersaoEsquema> antigas = {pl_006e, pl_006r, pl_006s}, novas = {pl_008a, pl_008b, pl_008g, pl_008i2};
    const TNotaQuebrada quebradas[] = {
        {"partes", todas, {{"CNPJ_C02", "12345678000196"}}, "GC02"},
        {"itens", todas, {{"cEAN_I03", "12345678"}}, "GI03"},
        {"impostos", antigas, {{"vICMS_N17", "19.01"}, {"vICMS_W04", "19.01"}}, "GN17"},
        {"impostos", novas, {{"vICMS_N17", "19.01"}, {"vICMS_W04", "19.01"}}, "GN17_2"},
        {"chave", todas, {{"serie_B07", "890"}}, "GB07"},
        {"totais", todas, {{"vProd_W07", "90.00"}, {"vNF_W16", "90.00"}}, "GW07"},
        {"totais", novas, {{"vNF_W16", "90.00"}}, "GW16"},
        {"difal", {pl_008g, pl_008i2}, ConsumidorFinal(pl_008i2) + Partilha() + TPassos{{"orig_N11", "1"}}, "NA09.20"},
    };
    for (const TNotaQuebrada& q : quebradas) {
        for (TVersaoEsquema v : q.Versoes) {
            SCOPED_TRACE(std::string(q.Familia) + " " + VersaoEsquemaToStr(v));
            const TPassos nota = NotaBase(v) + q.Mudancas;
            const TSalvamento s = Salvar(v, nota);
            EXPECT_EQ(s.Falha, TextoDaFalha(LinhaDoCatalogo(v, q.Id)));
            EXPECT_EQ(s.Notas, 1);
            EXPECT_EQ(s.Estado, dsBrowse);
            const TSalvamento excetuada = Salvar(v, nota, q.Id);
            EXPECT_EQ(excetuada.Falha, "");
            EXPECT_EQ(excetuada.Notas, 1);
        }
    }
}

TEST(RejectionLists, TheExampleProgramPrintsTheRejectionOfAWrongTotal) {
    std::string saida;
    ASSERT_EQ(RunProcess({std::string(ZEB_BINARY_DIR) + "/examples/uso-regras",
                          SourceDir() + "templates/NFeDataSets_v3.10.xml"},
                         &saida),
              0)
        << saida;
    EXPECT_NE(saida.find("Rejeitada: " + TextoDaFalha(LinhaDoCatalogo(pl_008i2, "GW16"))), std::string::npos)
        << saida;
    EXPECT_NE(saida.find("Notas no lote: 1"), std::string::npos) << saida;
}

}  // namespace
}  // namespace zeb::test
