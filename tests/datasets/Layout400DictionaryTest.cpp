// The dictionaries of layout 4.00: generated from their tables, holding every field that
// the writers and the typed model use, and the export note's requirements.
#include <sstream>

#include "support/NFeAssinadaTestSupport.h"
#include "core/zebNFeException.h"
#include "support/NFeLayoutDictionary.h"

namespace zeb::test {
namespace {

std::string Tabela(const std::string& nome) { return ReadFile(SourceDir() + "templates/" + nome); }

// The table with each field of the changes put in place of the field of its name.
TTabelaDicionario ComAlteracoes(TTabelaDicionario base, const TTabelaDicionario& alteracoes) {
    // The base is a copy, so the caller's table stays as it was. The header is taken whole from
    // the changes, while fields are replaced one by one.
    base.Cabecalho = alteracoes.Cabecalho;
    for (const TGrupoTabela& g : alteracoes.Grupos)
        for (const TCampoTabela& novo : g.Campos) {
            // The key field and the link to the master group (for a master X, the field hX) are
            // part of every group's frame, not changes, so the base keeps its own.
            if (novo.Nome == "handle" || novo.Nome == "h" + g.Master) continue;
            bool trocado = false;
            // Group and field name must both match, since the same field name can stand in several
            // groups. The comma puts both assignments under the one condition.
            for (TGrupoTabela& b : base.Grupos)
                for (TCampoTabela& c : b.Campos)
                    if (b.Nome == g.Nome && c.Nome == novo.Nome) c = novo, trocado = true;
            // A change that matches nothing would otherwise vanish silently, and the generated
            // dictionary would lack a requirement.
            EXPECT_TRUE(trocado) << g.Nome << " " << novo.Nome << " is not in the layout's table";
        }
    return base;
}

TEST(Layout400Dicionario, XmlFilesAreGeneratedFromTheirTables) {
    const TTabelaDicionario tabela = LerTabelaDicionario(Tabela("NFeDataSets_v4.00.txt"));
    // Compared byte for byte, so an edit of the XML by hand, or of a table without generating
    // again, fails here.
    EXPECT_EQ(ReadFile(Dicionario400()), GerarDicionario(tabela));
    EXPECT_EQ(ReadFile(Dicionario400(true)),
              GerarDicionario(ComAlteracoes(
                  tabela, LerTabelaDicionario(Tabela("NFeDataSets_v4.00_Exportacao.txt")))));
}

TEST(Layout400Dicionario, HoldsEveryFieldOfTheTypedModel) {
    TzebNFeDataSets ds;
    ds.SetXMLDicionario(Dicionario400());
    std::istringstream nomes(ReadFile(SourceDir() + "tests/datasets/data/layout400-typed-model-fields.txt"));
    // One field name per line, blank lines skipped. Each name has its own expectation, so one run
    // lists every missing field.
    for (std::string nome; std::getline(nomes, nome);) {
        if (!nome.empty()) {
            EXPECT_NO_THROW(ds.Campo(nome)) << nome;
        }
    }
}

// Every code of the tax groups on every version of the layout: a field that a writer
// names and the dictionary lacks fails the save.
TEST(Layout400Dicionario, HoldsEveryFieldTheWritersRead) {
    // The code comes first in each entry because the trace below prints the first step. A code
    // appears twice where another field changes its group: vBCSTDest_N31 turns CST 41 from ICMS40
    // into ICMSST.
    const TPassos icms[] = {
        {{"CST_N12", "00"}}, {{"CST_N12", "02"}}, {{"CST_N12", "10"}}, {{"CST_N12", "15"}},
        {{"CST_N12", "20"}}, {{"CST_N12", "30"}}, {{"CST_N12", "40"}}, {{"CST_N12", "41"}},
        {{"CST_N12", "41"}, {"vBCSTDest_N31", "1.00"}}, {{"CST_N12", "51"}}, {{"CST_N12", "53"}},
        {{"CST_N12", "60"}}, {{"CST_N12", "60"}, {"cProdANP_LA02", "210203001"}},
        {{"CST_N12", "61"}}, {{"CST_N12", "70"}}, {{"CST_N12", "90"}, {"UFST_N24", "RJ"}},
        {{"CSOSN_N12a", "101"}}, {{"CSOSN_N12a", "102"}}, {{"CSOSN_N12a", "201"}},
        {{"CSOSN_N12a", "202"}}, {{"CSOSN_N12a", "500"}}, {{"CSOSN_N12a", "900"}}};
    const TPassos outros[] = {
        {{"CST_O09", "00"}, {"CST_Q06", "01"}, {"CST_S06", "01"}},
        {{"CST_O09", "01"}, {"CST_Q06", "03"}, {"CST_S06", "03"}},
        {{"CST_Q06", "07"}, {"CST_S06", "07"}},
        {{"CST_Q06", "99"}, {"CST_S06", "99"}}};
    // A "+" step opens a new record of the named group. Each of the five NREF records carries
    // another kind of reference, so the kinds do not meet on one record.
    const TPassos cabecalho = {
        {"+", "NREF"}, {"refNFe_BA02", std::string(44, '1')}, {"+", "NREF"}, {"cUF_BA04", "35"},
        {"+", "NREF"}, {"cUF_BA11", "35"}, {"+", "NREF"}, {"refCTe_BA19", std::string(44, '2')},
        {"+", "NREF"}, {"mod_BA21", "2D"}, {"xLgr_F03", "RUA"}, {"xLgr_G03", "RUA"},
        {"CNPJ_GA02", "11222333000181"}, {"+", "DUP"}, {"nDup_Y08", "001"}, {"nFat_Y03", "1"},
        {"CNPJ_YB02", "11222333000181"}, {"CNPJ_ZD02", "11222333000181"}, {"infCpl_Z03", "OBS"},
        {"+", "OBSCONT"}, {"xCampo_Z05", "C"}, {"xTexto_Z06", "T"}, {"+", "OBSFISCO"},
        {"xCampo_Z08", "C"}, {"xTexto_Z09", "T"}, {"nProc_Z11", "1"}, {"qVol_X27", "1"},
        {"nLacre_X34", "L1"}, {"placa_X23", "ABC1234"}, {"safra_ZC02", "2024"},
        {"+", "FORDIA"}, {"dia_ZC05", "1"}, {"qtde_ZC06", "1.0"}, {"+", "DEDUC"},
        {"xDed_ZC11", "D"}, {"xNEmp_ZB02", "E"}, {"UFSaidaPais_ZA02", "SP"}};
    // Medicine, vehicle, weapon and fuel on one item make no legal note. That does not matter
    // here, since the note is only saved, never checked against a schema.
    const TPassos item = {
        {"NVE_I05a", "AA0001"}, {"nDI_I19", "1"}, {"nAdicao_I26", "1"}, {"nDraw_I51", "1"},
        {"nRE_I53", "1"}, {"nLote_I81", "1"}, {"chassi_J03", "1"}, {"tpArma_L02", "0"},
        {"cProdANVISA_K01a", "1"}, {"descANP_LA03", "D"}, {"+", "LA18"}, {"indImport_LA19", "0"},
        {"nRECOPI_LB01", "1"}, {"vTotTrib_M02", "1.00"}, {"vBCUFDest_NA03", "1.00"},
        {"vII_P04", "1.00"}, {"vPIS_R06", "1.00"}, {"vCOFINS_T06", "1.00"}, {"vISSQN_U04", "1.00"},
        {"pDevol_UA02", "1.00"}, {"infAdProd_V01", "I"}, {"+", "V01"}, {"xCampo_VA03", "C"}};
    for (TVersaoEsquema versao : {pl_009, pl_009g, pl_009i, pl_009j, pl_009k}) {
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(versao);
        ds.SetXMLDicionario(Dicionario400());
        for (size_t i = 0; i < std::size(icms); ++i) {
            // The four sets take turns over the 22 tax codes instead of being crossed with them:
            // index 5, CST 30, gets set 1 with PIS code 03. Each version thus needs 22 saves and
            // not 88.
            const TPassos& outro = outros[i % std::size(outros)];
            SCOPED_TRACE(std::to_string(versao) + " " + icms[i].front().second + " " + outro.back().second);
            // One component serves all codes of a version, so each note is filled over the one
            // before.
            EXPECT_NO_THROW({
                Preencher(ds, notas::Emitente("55", "9") + notas::Totais("1.00") + cabecalho +
                                  notas::Item("1", item + icms[i] + outro));
                ds.Salvar();
            });
        }
    }
}

TEST(Layout400Dicionario, ExportNoteRequiresAForeignRecipient) {
    const TPassos nota = notas::Exportacao();
    EXPECT_NO_THROW(GerarInfNFe(nota, pl_009k, true));
    // Each step is added after the valid export note and replaces one of its values; an empty text
    // clears the field. The messages are pinned by a part of their wording, so rewording them
    // breaks this test.
    struct {
        TPasso Passo;
        std::string Mensagem;
    } casos[] = {
        {{"UF_E12", "SP"}, "Conteúdo SP é inválido para o campo UF_E12"},
        {{"xPais_E15", ""}, "O Campo [xPais_E15]"},
        {{"xLocExporta_ZA03", ""}, "O Campo [xLocExporta_ZA03]"},
    };
    for (const auto& caso : casos) {
        try {
            GerarInfNFe(nota + TPassos{caso.Passo}, pl_009k, true);
            // Reached only when the call did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << caso.Passo.first;
        } catch (const EzebNFeDataSetException& e) {
            EXPECT_NE(e.Message().find(caso.Mensagem), std::string::npos) << e.Message();
        }
        // The plain dictionary takes the same note without these requirements.
        EXPECT_NO_THROW(GerarInfNFe(nota + TPassos{caso.Passo}, pl_009k, false));
    }
}

}  // namespace
}  // namespace zeb::test
