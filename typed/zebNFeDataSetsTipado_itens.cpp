/*
 * Supplies the out-of-line parts of the typed items: the hooks that open an item or an export pair
 * in the document, the member-by-member copies of taxes and product, and the vehicle's fuel
 * description. The copies follow a written order, and the fuel lookup first turns the text code
 * into a number that can index a table.
 */
#include "typed/zebNFeDataSetsTipado_itens.h"

#include "datasets/zebNFeDataSets.h"

namespace zeb {

namespace tipado {

void AbreItem() { Documento().IncluirItem(); }

void AbreExportacao() {
    AbreParte("DETEXPORT");
    AbreParte("EXPORTIND");
}

}  // namespace tipado

void TImposto::Assign(const TImposto& Source) {
    CopiaValores(Source);
    fICMS->Assign(Source.ICMS());
    fIPI->Assign(Source.IPI());
    fII->Assign(Source.II());
    fPIS->Assign(Source.PIS());
    fPISST->Assign(Source.PISST());
    fCOFINS->Assign(Source.COFINS());
    fCOFINSST->Assign(Source.COFINSST());
    fISSQN->Assign(Source.ISSQN());
    fICMSUFDest->Assign(Source.ICMSUFDest());
}

void TProd::Assign(const TProd& Source) {
    // cProd is copied ahead of nItem, and the sub-groups sit between the value pieces, so the
    // pieces cannot be merged without changing the copy order.
    ZEB_TIPADO_TPROD_2(ZEB_TIPADO_COPIA)
    ZEB_TIPADO_TPROD_1(ZEB_TIPADO_COPIA)
    ZEB_TIPADO_TPROD_3(ZEB_TIPADO_COPIA)
    fNVE->Assign(Source.NVE());
    ZEB_TIPADO_TPROD_4(ZEB_TIPADO_COPIA)
    fDI->Assign(Source.DI());
    ZEB_TIPADO_TPROD_5(ZEB_TIPADO_COPIA)
    fdetExport->Assign(Source.detExport());
    fveicProd->Assign(Source.veicProd());
    fmed->Assign(Source.med());
    frastro->Assign(Source.rastro());
    farma->Assign(Source.arma());
    fcomb->Assign(Source.comb());
    ZEB_TIPADO_TPROD_6(ZEB_TIPADO_COPIA)
    ZEB_TIPADO_TPROD_7(ZEB_TIPADO_COPIA)
}

namespace {

const char* const kCombustiveis[] = {
    "01 - ALCOOL",
    "02 - GASOLINA",
    "03 - DIESEL",
    "04 - GASOGENIO",
    "05 - GAS METANO",
    "06 - ELETRICO/FONTE INTERNA",
    "07 - ELETRICO/FONTE EXTERNA",
    "08 - GASOL/GAS NATURAL COMBUSTIVEL",
    "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
    "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
    "11 - VIDE/CAMPO/OBSERVACAO",
    "12 - ALCOOL/GAS NATURAL VEICULAR",
    "13 - GASOLINA/GAS NATURAL VEICULAR",
    "14 - DIESEL/GAS NATURAL VEICULAR",
    "15 - GAS NATURAL VEICULAR",
    "16 - ALCOOL/GASOLINA",
    "17 - GASOLINA/ALCOOL/GAS NATURAL",
    "18 - GASOLINA/ELETRICO",
};

// The text as an integer, 0 when it is not one.
int InteiroOuZero(const std::string& aTexto) {
    size_t i = (!aTexto.empty() && (aTexto[0] == '-' || aTexto[0] == '+')) ? 1 : 0;
    // A lone sign gives 0, and the limit of nine digits keeps std::stoi in range: 999999999 still
    // fits a 32-bit int.
    if (i == aTexto.size() || aTexto.size() - i > 9) return 0;
    for (size_t j = i; j < aTexto.size(); ++j)
        if (aTexto[j] < '0' || aTexto[j] > '9') return 0;
    return std::stoi(aTexto);
}

}  // namespace

std::string TveicProd::getCombDescricao() const {
    const int codigo = InteiroOuZero(ftpComb);
    // The position is the code minus one: "3" and "03" both reach index 2, "03 - DIESEL", while
    // "19" or "X" comes back unchanged.
    return codigo >= 1 && codigo <= 18 ? kCombustiveis[codigo - 1] : ftpComb;
}

}  // namespace zeb
