// The fields the typed model writes and the list the dictionary is checked against
// (tests/datasets/data/layout400-typed-model-fields.txt) cannot drift apart.
#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

#include "TipadoTestSupport.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

// Field names are matched without regard to case by the document ("id_A03" is "Id_A03").
std::string Minusculo(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::set<std::string> CamposDaLista() {
    std::set<std::string> campos;
    std::istringstream linhas(ReadFile(SourceDir() + "tests/datasets/data/layout400-typed-model-fields.txt"));
    for (std::string linha; std::getline(linhas, linha);)
        if (!linha.empty()) campos.insert(Minusculo(linha));
    return campos;
}

TEST(TipadoCampos, TheTablesWriteExactlyTheListedFieldsAndTheDictionaryHasThem) {
    const std::set<std::string> lista = CamposDaLista();
    TzebNFeDataSets ds;
    ds.SetXMLDicionario(Dicionario400());
    const auto campos = tipado::CamposDoModelo();
    for (const std::string& campo : campos) EXPECT_NO_THROW(ds.Campo(campo)) << campo;
    std::vector<std::string> soNaLista, soNoModelo;
    std::set<std::string> modelo;
    for (const std::string& campo : campos) modelo.insert(Minusculo(campo));
    std::set_difference(lista.begin(), lista.end(), modelo.begin(), modelo.end(), std::back_inserter(soNaLista));
    std::set_difference(modelo.begin(), modelo.end(), lista.begin(), lista.end(), std::back_inserter(soNoModelo));
    EXPECT_EQ(soNaLista, std::vector<std::string>{});
    EXPECT_EQ(soNoModelo, std::vector<std::string>{});
}

}  // namespace
}  // namespace zeb::test
