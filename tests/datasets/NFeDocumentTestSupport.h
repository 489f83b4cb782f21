#pragma once
// A datasets component over the small dictionary, and a note of two items to fill it.
#include <gtest/gtest.h>

#include <string>

#include "support/NFeDicionarioFixture.h"
#include "datasets/zebNFeDataSets.h"
#include "datasets/zebNFeVersoesEsquema.h"
#include "support/zebTestSupport.h"

namespace zeb::test {

// Modulus-11 check digit over a digit text, computed here independently of the library.
inline char DigitoModulo11(const std::string& d) {
    int soma = 0, peso = 2;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

class NFeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.SetVersaoEsquema(pl_005a);
        ds.SetXMLDicionario(GravarNFeDicionarioPequeno(dir.Path()));
    }
    void Set(const std::string& campo, const std::string& valor) {
        ds.Campo(campo).SetAsString(valor);
    }
    std::string Get(const std::string& campo) { return ds.Campo(campo).AsString(); }
    void PreencherCabecalho() {
        Set("versao_A02", "2.00");
        Set("cUF_B02", "35");
        Set("cNF_B03", "1234");
        Set("mod_B06", "55");
        Set("serie_B07", "1");
        Set("nNF_B08", "123");
        Set("dEmi_B09", "2010-05-10");
        Set("CNPJ_C02", "12345678000195");
    }
    void IncluirItem(const std::string& nItem, const std::string& cProd) {
        ds.IncluirItem();
        Set("nItem_H02", nItem);
        Set("cProd_I02", cProd);
    }
    // Opens a note with the header filled and two items.
    void NotaComDoisItens() {
        ds.Incluir();
        PreencherCabecalho();
        IncluirItem("1", "A1");
        IncluirItem("2", "B2");
    }

    TTempDir dir;
    TzebNFeDataSets ds;
};

}  // namespace zeb::test
