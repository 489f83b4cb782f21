#include "TipadoTestSupport.h"

namespace zeb::test {

void PreencherComSetCampo(TzebNFeDataSetsTipado& aComp, NotaFiscal& aNota, const TPassos& aPassos) {
    for (const auto& [campo, valor] : aPassos) {
        if (campo != "+")
            aComp.SetCampo(campo, valor);
        else if (valor == "ITEM")
            aNota.Documento().IncluirItem();
        else
            aNota.Documento().IncluirPart(valor);
    }
}

std::string PrimeiroInfNFe(const std::string& aLote) { return aLote.substr(0, aLote.find("\r\n")); }

}  // namespace zeb::test
