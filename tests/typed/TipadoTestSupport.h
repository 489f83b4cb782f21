#pragma once
// The typed model's tests: a component with the layout 4.00 dictionary, and reading back
// what the model wrote into a note's document.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "datasets/zebNFeDataSets.h"
#include "support/NFeLayout400Notes.h"
#include "support/NFeTipadoNotas.h"
#include "typed/zebNFeDataSetsTipado.h"

namespace zeb::test {

using namespace tipadas;

// A component set for layout 4.00 (pl_009k) with the shipped dictionary.
struct TComponenteTipado : TzebNFeDataSetsTipado {
    TComponenteTipado() {
        SetFVersaoEsquema(pl_009k);
        SetFXmlDicionario(Dicionario400());
    }
};

// The text in the current record of the field of the note's document.
inline std::string Valor(const NotaFiscal& aNota, const std::string& aCampo) {
    return aNota.Documento().Campo(aCampo).AsString();
}

// Runs the steps on the component's current note: fields through SetCampo, records opened
// on the note's own datasets component.
void PreencherComSetCampo(TzebNFeDataSetsTipado& aComp, NotaFiscal& aNota, const TPassos& aPassos);

// The values that the official layout 4.00 schema enumerates for the element at the path
// ("ide/tpNF": the first element tpNF below an element ide), inline or through its named
// type; empty when the element has no enumeration.
std::set<std::string> EnumeracaoDoEsquema(const std::string& aCaminho);

// A code table and the schema element whose enumeration (or pattern) must admit each
// non-empty code.
struct TTabelaEsquema {
    const char* Nome;
    std::span<const TCodigo> Tabela;
    const char* Elemento;
};
// The codes of the tables that the schema does not admit, as "name=code".
std::vector<std::string> CodigosForaDoEsquema(std::span<const TTabelaEsquema> aTabelas);

// The infNFe of the first note of GerarXML's text (which ends each note with CR LF).
std::string PrimeiroInfNFe(const std::string& aLote);

}  // namespace zeb::test
