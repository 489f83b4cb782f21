#pragma once
// The demonstration note: a sale of one product inside the issuer's state, to a recipient
// of the homologation environment, filled field by field into the datasets component.
#include <string>

namespace zeb {
class TzebNFeDataSets;
}

namespace emitir {

struct TDadosNota {
    std::string UF;      // issuer's state
    std::string cUF;     // its IBGE code
    std::string CNPJ;    // issuer's CNPJ (14 digits) or CPF (11)
    std::string IE;
    std::string Nome;
    std::string Numero;  // nNF
    std::string Serie;
    std::string cNF;     // 8-digit numeric code of the key
    std::string dhEmi;   // issue date-time with offset
};

// Fills one note into the datasets (dictionary already loaded), saves it and returns its
// access key; the note's infNFe is then the last entry of the datasets' LoteNFe.
std::string MontarNota(zeb::TzebNFeDataSets& ds, const TDadosNota& dados);

// The state's capital (IBGE code, name, postal code): the issuer's and recipient's town.
struct TMunicipio {
    const char* UF;
    const char* cMun;
    const char* xMun;
    const char* CEP;
};
// nullptr for a text that is not one of the 27 states.
const TMunicipio* Capital(const std::string& uf);

}  // namespace emitir
