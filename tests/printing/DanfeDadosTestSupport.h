#pragma once
// Notes for the print data, the filling of a print-data object, and reading its rows.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printing/zebNFeDanfe.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/NFeLayout400Notes.h"

namespace zeb::test {

// The signed note of the steps and its nfeProc; each made once per test program.
const std::string& Assinada(const TPassos& aNota);
std::string Autorizada(const TPassos& aNota, const std::string& aCStat = "100",
                       const std::string& aXMotivo = "Autorizado o uso da NF-e",
                       const std::string& aNProt = "135240000000001");
// A note and the cancellation event of its key, as a host hands them over together.
std::string ComCancelamento(const std::string& aNota);
// The authorised cancellation event (procEventoNFe) of the key.
std::string EventoCancelamento(const std::string& aChave);
// A sellable note numbered aNumero with the extra steps (later assignments win).
TPassos Nota(const std::string& aNumero, const TPassos& aExtra = {});

// A print-data object of the class, with the two phrases and the options set, filled from
// the text.
template <class T = TzebNFeDanfeDados60>
std::unique_ptr<T> Preenchido(const std::string& aXml, const std::function<void(T&)>& aOpcoes = {}) {
    auto d = std::make_unique<T>();
    d->SetFraseHomologacao("AMBIENTE DE HOMOLOGAÇÃO");
    d->SetFraseContingencia("EMITIDA EM CONTINGÊNCIA");
    if (aOpcoes) aOpcoes(*d);
    d->SetXml(aXml);
    d->PopulaDataSet();
    return d;
}
inline const TDataSet& Dados(const TzebNFeDanfeDados& d) { return *d.DataSource()->DataSet(); }

// Every stored value of the field, in storage order (whatever the links show).
std::vector<std::string> Coluna(const TDataSet& aDataSet, const std::string& aCampo);
// The value of the field in the stored row aLinha (0 first).
std::string Valor(const TDataSet& aDataSet, const std::string& aCampo, int aLinha = 0);
TzebDataSet& DataSetNamed(const TzebNFeDanfeDados& aDados, const std::string& aNome);

// Registrations with the XPath caches of every utility object, per text, while alive: the
// server's utility class counts what it is given.
class TRegistrosXPath {
public:
    TRegistrosXPath();
    ~TRegistrosXPath();
    // Texts registered more often than dropped.
    int Pendentes() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

}  // namespace zeb::test
