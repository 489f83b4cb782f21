/*
 * Wraps a generated note in NFe, signs it with the test PKI's signer certificate and builds the
 * authorised document from the result. The protocol is filled with text cut out of the signed
 * note, so signing has to come before NFeProc. The result can then be judged in two ways: by
 * schema validation, and by the xmlsec1 program run on a temporary copy.
 */
#include "support/NFeAssinadaTestSupport.h"

#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorSettings.h"
#include "zebXmlText.h"

namespace zeb::test {

namespace {
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
}

std::string AssinarNFe(const std::string& aInfNFe) {
    const std::string nfe = "<NFe xmlns=\"" + kNs + "\">" + aInfNFe + "</NFe>";
    // Start of the Id value that the signature must reference; the text up to the next quote is
    // taken, NFe prefix included.
    const size_t id = aInfNFe.find("Id=\"") + 4;
    TzebVelkor gov;
    gov.SignerSettings()->SetCertificateType(velkor::ctFile);
    gov.SignerSettings()->SetCertificatePath(TestPki().File("signer.p12"));
    gov.SignerSettings()->SetCertificatePassword(TestPki().Password);
    gov.SignerSettings()->SetXmlElement("infNFe");
    return gov.SignXmlById(nfe, aInfNFe.substr(id, aInfNFe.find('"', id) - id));
}

std::string NotaAssinada(const TPassos& aNota) { return AssinarNFe(GerarInfNFe(aNota, pl_009k)); }

std::string NFeProc(const std::string& aNFe, const std::string& aCStat, const std::string& aXMotivo,
                    const std::string& aNProt) {
    // Returns the text from the first a up to the next b, so both markers have to be present. For
    // chNFe the search text includes the NFe prefix, which leaves the bare key.
    auto entre = [&](const std::string& a, const std::string& b) {
        const size_t s = aNFe.find(a) + a.size();
        return aNFe.substr(s, aNFe.find(b, s) - s);
    };
    const std::string prot =
        Tag("tpAmb", entre("<tpAmb>", "<")) + Tag("verAplic", "SP_NFE_PL009_V4") +
        Tag("chNFe", entre("Id=\"NFe", "\"")) + Tag("dhRecbto", "2024-05-10T10:00:05-03:00") +
        (aNProt.empty() ? "" : Tag("nProt", aNProt)) + Tag("digVal", entre("<DigestValue>", "<")) +
        Tag("cStat", aCStat) + Tag("xMotivo", aXMotivo);
    return "<nfeProc xmlns=\"" + kNs + "\" versao=\"4.00\">" + aNFe +
           "<protNFe versao=\"4.00\">" + Tag("infProt", prot) + "</protNFe></nfeProc>";
}

std::string ErrosDoEsquema(const std::string& aNFe, const std::string& aEsquema,
                           const std::string& aPasta) {
    TzebGovUtils utils;
    try {
        // Folder and file name are joined as they are, so aPasta must end with a separator.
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
    // Records a test failure with xmlsec1's output, so a rejected signature fails the test even
    // when the caller ignores the result.
    EXPECT_EQ(rc, 0) << saida;
    return rc == 0;
}

}  // namespace zeb::test
