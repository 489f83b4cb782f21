// The shipped dataset dictionaries: each XML file is what its source table generates, and
// every document of the layout's schema versions loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "datasets/zebNFeDataSets.h"
#include "support/NFeLayoutDictionary.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// ZEB_UPDATE_DICTIONARIES=1 rewrites the XML files from their tables.
TEST(LayoutDictionaryTest, EachDictionaryIsGeneratedFromItsTable) {
    // Layout 4.00 is absent here because only its TX2 description is compared with its table, in
    // the next test.
    for (const char* layout : {"2.00", "3.10"}) {
        SCOPED_TRACE(layout);
        const std::string gerado = GerarDicionario(CarregarTabelaDoLayout(layout));
        // The write comes before the comparison, so in rewrite mode the check below reads back
        // what was just stored. getenv yields null when the variable is unset, and a std::string
        // must not be built from null, hence the test of u first. Values other than "1" only
        // compare.
        if (const char* u = std::getenv("ZEB_UPDATE_DICTIONARIES"); u && std::string(u) == "1")
            WriteFile(DicionarioDoLayout(layout), gerado);
        EXPECT_EQ(ReadFile(DicionarioDoLayout(layout)), gerado)
            << "run the datasets tests with ZEB_UPDATE_DICTIONARIES=1 to regenerate";
    }
}

// The TX2 records of each layout are described beside its table (same switch to rewrite).
TEST(LayoutDictionaryTest, EachTx2DescriptionIsGeneratedFromItsTable) {
    for (const char* layout : {"2.00", "3.10", "4.00"}) {
        SCOPED_TRACE(layout);
        const std::string gerado = GerarDescricaoTX2(CarregarTabelaDoLayout(layout), layout);
        if (const char* u = std::getenv("ZEB_UPDATE_DICTIONARIES"); u && std::string(u) == "1")
            WriteFile(DescricaoTX2DoLayout(layout), gerado);
        EXPECT_EQ(ReadFile(DescricaoTX2DoLayout(layout)), gerado)
            << "run the datasets tests with ZEB_UPDATE_DICTIONARIES=1 to regenerate";
    }
    // A small table pins the text format by hand. In "mod_B06 2 - B=6,b06=2 =55" the field sits at
    // position 6 of record B and at position 2 of record b06, and 55 is its allowed value.
    const TTabelaDicionario t =
        LerTabelaDicionario("[B]\nnatOp_B04 60 x B=4\nmod_B06 2 - B=6,b06=2 =55\n[C]\nCNPJ_C02 14 - C02=2\n");
    EXPECT_EQ(t.Grupos[0].Campos[2].Enum, "55");
    // The record code itself takes position 1, so natOp_B04 at B=4 leaves 2 and 3 as "-", and the
    // gap at 5 is "-" too. Cutting at "\nB|" leaves whatever precedes the first record out of the
    // comparison.
    EXPECT_EQ(GerarDescricaoTX2(t, "x").substr(GerarDescricaoTX2(t, "x").find("\nB|")),
              "\nB|-|-|natOp_B04|-|mod_B06|\nb06|mod_B06|\nC02|CNPJ_C02|\n");
}

// Every position of a shipped dictionary is one field's, and the document finds that field
// at it; every visible field of a table with positions has one.
TEST(LayoutDictionaryTest, EveryTx2PositionNamesOneField) {
    // The two 4.00 dictionaries share one table, so both must hold the same positions.
    const struct {
        std::string Layout, Dicionario;
        TVersaoEsquema Versao;
    } casos[] = {{"2.00", DicionarioDoLayout("2.00"), pl_006v},
                 {"3.10", DicionarioDoLayout("3.10"), pl_008i2},
                 {"4.00", SourceDir() + "templates/Conversor/NFeDataSets.xml", pl_009k},
                 {"4.00", SourceDir() + "templates/Conversor/NFeDataSets_Exportacao.xml", pl_009k}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Dicionario);
        std::set<std::string> vistas;
        // Keys are folded to upper case before insertion, so two that differ only in case count as
        // a duplicate.
        for (const std::string& chave : ChavesRecDoDicionario(ReadFile(c.Dicionario)))
            EXPECT_TRUE(vistas.insert(UpperCase(chave)).second) << chave << " twice";
        // A dictionary without positions has nothing to look up, and the check below would reject
        // its visible fields.
        if (vistas.empty()) continue;
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(c.Versao);
        ds.SetXMLDicionario(c.Dicionario);
        size_t chaves = 0;
        for (const TGrupoTabela& g : CarregarTabelaDoLayout(c.Layout).Grupos)
            for (const TCampoTabela& campo : g.Campos) {
                // Only a field flagged 'h' may lack a position.
                EXPECT_TRUE(!campo.Rec.empty() || campo.Flags.find('h') != std::string::npos)
                    << campo.Nome << " has no position";
                std::istringstream in(campo.Rec);
                // An empty Rec gives no keys, while "B=6,b06=2" gives two, each counted in chaves.
                for (std::string chave; std::getline(in, chave, ','); ++chaves) {
                    const size_t igual = chave.find('=');
                    // For "B=6" this asks for Campo("B", 6) and expects the name of the field that
                    // listed that key.
                    EXPECT_EQ(ds.Campo(chave.substr(0, igual), std::stoi(chave.substr(igual + 1))).FieldName(),
                              campo.Nome) << chave;
                }
            }
        // The lookups above cover the table's keys only; equal counts also expose a key that the
        // dictionary holds and the table lacks.
        EXPECT_EQ(chaves, vistas.size());
    }
}

TEST(LayoutDictionaryTest, MalformedTableEntriesNameTheirLine) {
    // In order: a size that is not a number, a field before any group, a missing name after ">",
    // an unknown flag, a position without a record, position 1 (taken by the record code), a
    // trailing comma, "-" in place of "=", and an allowed value ahead of the positions.
    for (const char* tabela : {"[A]\nnome_A01 x -\n", "campo_A01 1 -\n", "[A > ]\n",
                               "[A]\nnome_A01 1 q\n", "[A]\nnome_A01 1 - 1,2\n",
                               "[A]\nnome_A01 1 - A=1\n", "[A]\nnome_A01 1 - A=2,\n",
                               "[A]\nnome_A01 1 - A-2\n", "[A]\nnome_A01 1 - =1 A=2\n"}) {
        SCOPED_TRACE(tabela);
        EXPECT_THROW(LerTabelaDicionario(tabela), std::runtime_error);
    }
}

TEST(LayoutDictionaryTest, EveryVersionOfTheLayoutLoadsItsDictionary) {
    struct TCaso {
        const char* layout;
        TVersaoEsquema de, ate;
    } casos[] = {{"2.00", pl_005a, pl_006v}, {"3.10", pl_008a, pl_008i2}};
    // The enum is walked as an int with both ends included, so a version inserted between de and
    // ate is covered without editing this test.
    for (const TCaso& c : casos)
        for (int v = c.de; v <= c.ate; ++v) {
            SCOPED_TRACE(v);
            TzebNFeDataSets ds;
            ds.SetVersaoEsquema(static_cast<TVersaoEsquema>(v));
            EXPECT_NO_THROW(ds.SetXMLDicionario(DicionarioDoLayout(c.layout)));
            EXPECT_EQ(ds.FindDataSet("I").GetXmlMasterSource(), "H");
        }
}

}  // namespace
}  // namespace zeb::test
