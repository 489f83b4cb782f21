#pragma once
// Notes filled through the datasets component over the shipped dictionaries of layouts 2.00
// and 3.10, for the writer tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NFeDocumentTestSupport.h"
#include "support/NFeLayoutDictionary.h"

namespace zeb::test {

using TValores = std::vector<std::pair<std::string, std::string>>;

inline bool Layout310(TVersaoEsquema v) { return v >= pl_008a; }

class TNotaDeTeste {
public:
    explicit TNotaDeTeste(TVersaoEsquema aVersao) : fVersao(aVersao) {
        ds.SetVersaoEsquema(aVersao);
        ds.SetXMLDicionario(DicionarioDoLayout(Layout310(aVersao) ? "3.10" : "2.00"));
        ds.Incluir();
    }
    void Set(const TValores& aValores) {
        for (const auto& [campo, valor] : aValores) ds.Campo(campo).SetAsString(valor);
    }
    // A new record of a repeatable group with the values.
    void Part(const std::string& aGrupo, const TValores& aValores) {
        ds.IncluirPart(aGrupo);
        Set(aValores);
    }
    void Item(const TValores& aValores) {
        ds.IncluirItem();
        Set(aValores);
    }
    // Saves the note and returns its infNFe.
    std::string Salvar() {
        ds.Salvar();
        return ds.LoteNFe()[ds.LoteNFe().Count() - 1];
    }
    TVersaoEsquema Versao() const { return fVersao; }

    TzebNFeDataSets ds;

private:
    TVersaoEsquema fVersao;
};

// The fields every item carries, with its number, code and amount.
inline TValores ProdutoSimples(const std::string& aItem, const std::string& aCodigo,
                               const std::string& aValor) {
    return {{"nItem_H02", aItem},     {"cProd_I02", aCodigo}, {"xProd_I04", "Produto " + aCodigo},
            {"NCM_I05", "61091000"},  {"CFOP_I08", "5102"},   {"uCom_I09", "UN"},
            {"qCom_I10", "1.0000"},   {"vUnCom_I10a", aValor}, {"vProd_I11", aValor},
            {"uTrib_I13", "UN"},      {"qTrib_I14", "1.0000"}, {"vUnTrib_I14a", aValor},
            {"indTot_I17b", "1"}};
}

// The issuer of every test note (its CNPJ is the one of the test certificate).
inline const TValores& Emitente() {
    static const TValores v = {
        {"CNPJ_C02", "12345678000195"}, {"xNome_C03", "Emitente Teste Ltda"},
        {"xLgr_C06", "Rua A"},          {"nro_C07", "1"},
        {"xBairro_C09", "Centro"},      {"cMun_C10", "3550308"},
        {"xMun_C11", "Sao Paulo"},      {"UF_C12", "SP"},
        {"CEP_C13", "01001000"},        {"IE_C17", "111222333444"},
        {"CRT_C21", "3"}};
    return v;
}

// The access key: the 43 digits and their modulus-11 check digit.
inline std::string Chave(const std::string& a43) { return a43 + DigitoModulo11(a43); }

}  // namespace zeb::test
