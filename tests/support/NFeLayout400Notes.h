#pragma once
// Notes of layout 4.00 written as tables of steps through the datasets component: the
// fixtures of the layout's tests and benchmarks.
#include <string>
#include <utility>
#include <vector>

#include "datasets/zebNFeDataSets.h"

namespace zeb::test {

// A field and its value, or {"+", GROUP} opening a record of the group ("+ITEM": an item).
using TPasso = std::pair<std::string, std::string>;
using TPassos = std::vector<TPasso>;

TPassos operator+(TPassos a, const TPassos& b);

// Conversor/NFeDataSets.xml, or the export note's dictionary.
std::string Dicionario400(bool aExportacao = false);

// Opens a note in the component and runs the steps, without saving.
void Preencher(TzebNFeDataSets& ds, const TPassos& aNota);
// The infNFe of the note built by the steps with the schema version and dictionary.
std::string GerarInfNFe(const TPassos& aNota, TVersaoEsquema aVersao, bool aExportacao = false);
// The note as field=value text: "INCLUIR", a line per step ("INCLUIRITEM",
// "INCLUIRPARTE=GROUP" or "field=value"), "SALVAR"; every line ended by CR LF.
std::string TextoCampoValor(const TPassos& aNota);

// The notes of the tests: header, items and payment of each kind of note.
namespace notas {
TPassos Emitente(const std::string& aModelo, const std::string& aNumero);
TPassos Item(const std::string& aNumero, const TPassos& aImpostos);
TPassos Totais(const std::string& aProdutos, const TPassos& aOutros = {});
TPassos Modelo55DoisItens();
TPassos Modelo65SemDestinatario();
TPassos RastroEMedicamento();
TPassos Combustivel();
TPassos Exportacao();

// A sellable model 55 note without items (header, recipient, payment, zero totals).
TPassos Cabecalho(const std::string& aNumero);
// Groups added to a note (a later assignment of a field wins; "+" opens a further record).
TPassos DestinatarioCPF(const std::string& aCPF);
TPassos Volume(const std::string& aQVol, const std::string& aEsp, const std::string& aPesoL,
               const std::string& aPesoB);
TPassos Veiculo(const std::string& aPlaca, const std::string& aUF);
TPassos Reboque(const std::string& aPlaca, const std::string& aUF);
TPassos InfCpl(const std::string& aTexto);
// The identification of a contingency note (tpEmis, dhCont, xJust).
TPassos Contingencia(const std::string& aTpEmis, const std::string& aXJust);
}  // namespace notas

}  // namespace zeb::test
