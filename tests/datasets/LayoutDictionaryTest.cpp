// The shipped dataset dictionaries: each XML file is what its source table generates, and
// every document of the layout's schema versions loads it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "datasets/zebNFeDataSets.h"
#include "support/NFeLayoutDictionary.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// ZEB_UPDATE_DICTIONARIES=1 rewrites the XML files from their tables.
TEST(LayoutDictionaryTest, EachDictionaryIsGeneratedFromItsTable) {
    for (const char* layout : {"2.00", "3.10"}) {
        SCOPED_TRACE(layout);
        const std::string gerado = GerarDicionario(CarregarTabelaDoLayout(layout));
        if (const char* u = std::getenv("ZEB_UPDATE_DICTIONARIES"); u && std::string(u) == "1")
            WriteFile(DicionarioDoLayout(layout), gerado);
        EXPECT_EQ(ReadFile(DicionarioDoLayout(layout)), gerado)
            << "run the datasets tests with ZEB_UPDATE_DICTIONARIES=1 to regenerate";
    }
}

TEST(LayoutDictionaryTest, MalformedTableEntriesNameTheirLine) {
    for (const char* tabela : {"[A]\nnome_A01 x -\n", "campo_A01 1 -\n", "[A > ]\n",
                               "[A]\nnome_A01 1 q\n", "[A]\nnome_A01 1 - 1,2\n"}) {
        SCOPED_TRACE(tabela);
        EXPECT_THROW(LerTabelaDicionario(tabela), std::runtime_error);
    }
}

TEST(LayoutDictionaryTest, EveryVersionOfTheLayoutLoadsItsDictionary) {
    struct TCaso {
        const char* layout;
        TVersaoEsquema de, ate;
    } casos[] = {{"2.00", pl_005a, pl_006v}, {"3.10", pl_008a, pl_008i2}};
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
