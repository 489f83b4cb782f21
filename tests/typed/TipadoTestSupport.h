#pragma once
// The typed model's tests: a component with the layout 4.00 dictionary, and reading back
// what the model wrote into a note's document.
#include <gtest/gtest.h>

#include <string>

#include "datasets/zebNFeDataSets.h"
#include "support/NFeLayout400Notes.h"
#include "typed/zebNFeDataSetsTipado.h"

namespace zeb::test {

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

// The infNFe of the first note of GerarXML's text (which ends each note with CR LF).
std::string PrimeiroInfNFe(const std::string& aLote);

}  // namespace zeb::test
