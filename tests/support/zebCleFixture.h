#pragma once
// A CL-e component filled with a road transport from the shipped templates and schema, and
// the user's folder store holding the test signer, as the CL-e tests and benchmarks use them.
#include <functional>
#include <string>

#include "cle/zebCLe.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorSecrets.h"
#include "zebTestSupport.h"

namespace zeb::test {

// "ClassName: message" of the exception the call raises; "" when it raises none.
inline std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return "";
}

inline const std::string kCleSigner = "EMPRESA TESTE:12345678000195";

inline void PreencherCle(TzebCle& c) {
    const std::string source = ZEB_SOURCE_DIR;
    c.SetDiretorioTemplates(source + "/templates/Cle/");
    c.SetDiretorioEsquemas(source + "/schemas/Cle/");
    c.Transportador().SetCNPJ("12345678000195");
    c.Transportador().SetNome("TRANSPORTES TESTE");
    c.Modalidade().Rodoviario().SetPlacaVeiculo("abc1d23");
    c.Modalidade().Rodoviario().SetUFVeiculo("sp");
    c.SetUFOrigem("SP");
    c.SetUFDestino("RJ");
}

// The user's store in a folder of its own, holding the signer; put back on destruction.
struct TCleUserStore {
    TTempDir Folder{"clestore"};
    TCleUserStore() {
        velkor::SetSecretKey(std::string(32, 'c'));
        velkor::SetStoreFolder(velkor::ctMemory, Folder.Path());
        velkor::TCertificateSelection memoria;
        memoria.CertificateType = velkor::ctMemory;
        velkor::TCertificateStore(memoria).AddCertificate(TestPki().File("signer.p12"), TestPki().Password);
    }
    ~TCleUserStore() {
        velkor::SetStoreFolder(velkor::ctMemory, "");
        velkor::SetSecretKey("");
    }
};

}  // namespace zeb::test
