// The fields the typed model writes and the list the dictionary is checked against
// (tests/datasets/data/layout400-typed-model-fields.txt) cannot drift apart.
#include <set>
#include <sstream>

#include "TipadoTestSupport.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

std::set<std::string> CamposDaLista() {
    std::set<std::string> campos;
    std::istringstream linhas(ReadFile(SourceDir() + "tests/datasets/data/layout400-typed-model-fields.txt"));
    for (std::string linha; std::getline(linhas, linha);)
        if (!linha.empty()) campos.insert(linha);
    return campos;
}

TEST(TipadoCampos, EveryFieldOfTheTablesIsListedAndInTheDictionary) {
    const std::set<std::string> lista = CamposDaLista();
    TzebNFeDataSets ds;
    ds.SetXMLDicionario(Dicionario400());
    const auto campos = tipado::CamposDoModelo();
    for (const std::string& campo : campos) {
        EXPECT_TRUE(lista.count(campo)) << campo;
        EXPECT_NO_THROW(ds.Campo(campo)) << campo;
    }
}

}  // namespace
}  // namespace zeb::test
