#include "support/NFeAssinadaTestSupport.h"

#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::test {

namespace {
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
}

std::string AssinarNFe(const std::string& aInfNFe) {
    const std::string nfe = "<NFe xmlns=\"" + kNs + "\">" + aInfNFe + "</NFe>";
    const size_t id = aInfNFe.find("Id=\"") + 4;
    TzebVelkor gov;
    gov.SignerSettings()->SetCertificateType(velkor::ctFile);
    gov.SignerSettings()->SetCertificatePath(TestPki().File("signer.p12"));
    gov.SignerSettings()->SetCertificatePassword(TestPki().Password);
    gov.SignerSettings()->SetXmlElement("infNFe");
    return gov.SignXmlById(nfe, aInfNFe.substr(id, aInfNFe.find('"', id) - id));
}

std::string ErrosDoEsquema(const std::string& aNFe, const std::string& aEsquema,
                           const std::string& aPasta) {
    TzebGovUtils utils;
    try {
        utils.ValidateSchema(aNFe, kNs, (aPasta.empty() ? ReferenceSchemaDir() : aPasta) + aEsquema);
        return utils.ValidatorErrors();
    } catch (const EServerError&) {
        return utils.ValidatorErrors();
    }
}

bool AssinaturaConfere(const std::string& aNFe) {
    TTempDir tmp;
    WriteFile(tmp / "nfe.xml", aNFe);
    std::string saida;
    const int rc = RunProcess({"xmlsec1", "--verify", "--trusted-pem", TestPki().File("ca.pem"),
                               "--id-attr:Id", kNs + ":infNFe", tmp / "nfe.xml"},
                              &saida);
    EXPECT_EQ(rc, 0) << saida;
    return rc == 0;
}

}  // namespace zeb::test
