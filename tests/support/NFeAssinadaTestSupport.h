#pragma once
// Signed and authorised notes built from steps, and their oracles: the XML signature and the
// official schema.
#include <gtest/gtest.h>

#include <string>

#include "support/NFeLayout400Notes.h"
#include "support/zebTestSupport.h"

namespace zeb::test {

// The note wrapped in NFe and signed with the test PKI's signer certificate.
std::string AssinarNFe(const std::string& aInfNFe);
// The note of the steps (layout 4.00), signed.
std::string NotaAssinada(const TPassos& aNota);
// nfeProc: the signed note and its protocol with that cStat, reason and protocol number
// (an empty number leaves nProt out), bound to the note's key and digest.
std::string NFeProc(const std::string& aNFe, const std::string& aCStat = "100",
                    const std::string& aXMotivo = "Autorizado o uso da NF-e",
                    const std::string& aNProt = "135240000000001");
// "" when the document validates against the official schema file (nfe_v4.00.xsd,
// nfe_v3.10.xsd) of the folder (the reference set when empty), else the validator's errors.
std::string ErrosDoEsquema(const std::string& aNFe, const std::string& aEsquema = "nfe_v4.00.xsd",
                           const std::string& aPasta = "");
// xmlsec1 accepts the signature, trusting the test PKI's CA.
bool AssinaturaConfere(const std::string& aNFe);

}  // namespace zeb::test
