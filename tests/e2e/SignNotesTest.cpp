// Notes signed as a host signs them: accents, the responsible technician's code and hash,
// the emission-type rules and the batch limit; every signature checked by xmlsec1.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

// The component receives this value through SetCSRT, and the test hashes the same value itself,
// directly in front of a note's key, to get the expected hashCSRT.
const std::string kCSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";  // 36 characters

// Expects a single note that contains </infNFe>: the group goes before the first such tag, so in a
// batch only the first note would get it. The text in extra lands after fone, at the end of the
// group, where the component's own idCSRT and hashCSRT are expected later.
std::string WithRespTec(const std::string& note, const std::string& extra = "") {
    std::string n = note;
    n.insert(n.find("</infNFe>"),
             "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>RESPONSAVEL TECNICO</xContato>"
             "<email>tecnico@example.com</email><fone>11999999999</fone>" +
                 extra + "</infRespTec>");
    return n;
}

// A contingency note: emission type tpEmis with its entry time and justification.
std::string Contingency(int n, const std::string& tpEmis, const std::string& xJust) {
    // Passing "1" leaves the emission type normal while the contingency fields are still added,
    // which is the contradiction the 556 case needs.
    std::string note = StringReplace(BuildNFe(NFeKey(n), 1, false), "<tpEmis>1</tpEmis>",
                                     "<tpEmis>" + tpEmis + "</tpEmis>", 0);
    // The 10 is the length of "</verProc>", so the two fields follow that element directly. The
    // note must contain the tag, because the result of find is used unchecked.
    note.insert(note.find("</verProc>") + 10,
                "<dhCont>2024-01-15T09:00:00-03:00</dhCont><xJust>" + xJust + "</xJust>");
    return note;
}

// Base64 of SHA-1 of the text, by the openssl and base64 commands.
std::string OracleHash(const std::string& text) {
    // The digest is 20 raw bytes held in a std::string, which may contain zero bytes. Base64 turns
    // them into 28 characters ending in one "=", and Trim removes the newline the command adds.
    std::string digest, b64;
    EXPECT_EQ(RunProcess({"openssl", "dgst", "-sha1", "-binary"}, &digest, text), 0);
    EXPECT_EQ(RunProcess({"base64"}, &b64, digest), 0);
    return Trim(b64);
}

// Whether every NFe of the signed text verifies with xmlsec1, each signature on its own.
bool AllVerify(const TNFeHost& host, const std::string& signedNotes, int count) {
    // Signature paths count from 1. The result is true only when exactly count signatures verify;
    // a note beyond count is not looked at, so callers compare the number of notes separately.
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(sefaz::SignaturePath("NFe", i));
    // Several notes side by side have no single root, so they are wrapped in one. That root
    // declares no namespace, which leaves the canonical form of the signed elements unchanged.
    const std::vector<bool> ok = sefaz::VerifySignatures("<lote>" + signedNotes + "</lote>", paths,
                                                         TestPki().File("ca.pem"), host.Dir.Path());
    return std::count(ok.begin(), ok.end(), true) == count;
}

// The first note arrives without a code or hash and must gain both. The second arrives with code
// 99 and a dummy hash, and both must be replaced rather than joined by a second pair.
TEST(SignNotes, TechnicianHashAccentsAndSignatureOfEachNote) {
    TNFeHost host;
    host.NFe.SetIdCSRT("01");
    host.NFe.SetCSRT(kCSRT);
    const std::string first =
        StringReplace(WithRespTec(BuildNFe(NFeKey(1), 1, false)), "PRODUTO 1", "AÇÚCAR Nº 1", 0);
    const std::string second = WithRespTec(BuildNFe(NFeKey(2), 1, false),
                                           "<idCSRT>99</idCSRT><hashCSRT>" + std::string(27, 'A') +
                                               "=</hashCSRT>");
    // The declaration and the lote wrapper are input only: the result must be the bare notes, one
    // after the other, starting with the first NFe.
    const std::string signedNotes = host.NFe.AssinarNota("<?xml version=\"1.0\"?><lote>" + first +
                                                         second + "</lote>");

    ASSERT_EQ(Count(signedNotes, "<NFe xmlns="), 2) << signedNotes;
    EXPECT_TRUE(StartsStr("<NFe xmlns=", signedNotes));
    EXPECT_EQ(signedNotes.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(signedNotes.find("<?xml"), std::string::npos);
    EXPECT_NE(signedNotes.find("ACUCAR No 1"), std::string::npos);
    for (int i = 1; i <= 2; ++i) {
        const std::string key = NFeKey(i);
        // The key follows the CSRT with no separator before hashing. Ending the expected text with
        // the group's closing tag also checks that the two elements come last in it.
        const std::string respTec = "<idCSRT>01</idCSRT><hashCSRT>" + OracleHash(kCSRT + key) +
                                    "</hashCSRT></infRespTec>";
        // GetNota counts from 0 while the keys were built from 1, hence i - 1.
        const std::string note = TzebNFeXmlUtils::GetNota(i - 1, signedNotes, false);
        EXPECT_EQ(Count(note, "<idCSRT>"), 1);
        EXPECT_EQ(Count(note, "<hashCSRT>"), 1);
        EXPECT_NE(note.find(respTec), std::string::npos) << note;
    }
    EXPECT_TRUE(AllVerify(host, signedNotes, 2));
    // The notes as signed are what the tax authority's batch schema accepts.
    EXPECT_EQ(RaisedBy([&] { host.NFe.ValidarLoteParaEnvio("1", signedNotes); }).Message, "");
}

TEST(SignNotes, BatchLimitAndEmissionTypeRules) {
    struct TCase {
        const char* Name;
        std::string Batch;
        TModoOperacao Mode;
        int Signed;  // notes signed, when it passes
        const char* ClassName;
        const char* Message;
    };
    // The two texts are 14 and 15 characters long, one on each side of the minimum.
    const std::string xJust14 = "SEM CONEXAO 14", xJust15 = "SEM CONEXAO 15C";
    // Each refused case breaks one rule while the rest of its input stays acceptable. The SVC-AN
    // case, for example, carries the 15-character justification, so only the emission type can be
    // refused. The last case drops the key's first digit, leaving 43.
    const TCase cases[] = {
        {"50 notes", BuildNFeBatch(50), moNormal, 50, "", ""},
        {"51 notes", BuildNFeBatch(51), moNormal, 0, "EzebNFeMaxSizeException",
         "O Lote não pode possuir mais de 50 notas."},
        {"tpEmis 1 with xJust", Contingency(1, "1", xJust15), moNormal, 0, "EzebNFeException",
         "556 - Rejeição: Justificativa de entrada em contingência não deve ser informada para "
         "tipo de emissão normal"},
        {"tpEmis 6 with 14 characters of xJust", Contingency(1, "6", xJust14), moNormal, 0,
         "EzebNFeException",
         "A justificativa para entrada em contingência deve ter no mínimo 15 dígitos."},
        {"tpEmis 6 with 15 characters of xJust", Contingency(1, "6", xJust15), moNormal, 1, "", ""},
        {"moSVCAN with tpEmis 7", Contingency(1, "7", xJust15), moSVCAN, 0,
         "EzebNFeModoOperacaoException",
         "No Modo Operação SVCAN (SVC-AN), o tipo emissão (tpEmis) deve ser igual a 6."},
        {"key of 43 digits", StringReplace(BuildNFeBatch(1), NFeKey(1), NFeKey(1).substr(1), 0),
         moNormal, 0, "EzebSignatureException",
         "Chave inválida, a chave deve conter apenas números, e conter 44 caracteres"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNFeHost host;
        host.NFe.SetModoOperacao(c.Mode);
        std::string result;
        // When signing raises, the assignment never happens and result stays empty, so the count
        // of 0 in a refused case also holds.
        const TRaised r = RaisedBy([&] { result = host.NFe.AssinarNota(c.Batch); });
        EXPECT_EQ(r.ClassName, c.ClassName);
        EXPECT_EQ(r.Message, c.Message);
        EXPECT_EQ(Count(result, "<NFe xmlns="), c.Signed);
        if (c.Signed) {
            EXPECT_TRUE(AllVerify(host, result, c.Signed));
        }
    }
}

// The certificate of a PEM file as the Base64 text of X509Certificate.
std::string CertificadoBase64(const std::string& pem) {
    std::string texto = ReadFile(pem), b64;
    // Adding 10 steps over "-----BEGIN", so the inner search finds the dashes that close the
    // header line. With the header at offset 0 they start at 22, and adding 5 gives 27, just past
    // them. Only the first PEM block is read, so it must be the certificate.
    texto = texto.substr(texto.find("-----", texto.find("-----BEGIN") + 10) + 5);
    texto = texto.substr(0, texto.find("-----END"));
    // The line breaks go because the signed note holds the certificate as one unbroken text.
    for (char ch : texto)
        if (ch != '\n' && ch != '\r') b64 += ch;
    return b64;
}

// What the host changes between two signatures reaches the server, also when it clears a
// setting: a cleared file path or password never leaves the earlier one in force.
TEST(SignNotes, AChangedOrClearedCertificateSettingIsTheOneInForce) {
    TTempDir loja{"loja"};
    // Checked before the environment variable is set, since a failed ASSERT leaves the test at
    // once and would skip the unsetenv at the end.
    ASSERT_TRUE(CopyFile(TestPki().File("branch.p12"), loja / "branch.p12"));
    setenv("ZEB_CERT_STORE_USER", loja.Path().c_str(), 1);
    struct TCaso {
        const char* Nome;
        std::function<void(TzebNFe&)> Mudar;
        const char* Assinante;  // the PEM of the certificate that signs next; nullptr: none may
    };
    const TCaso casos[] = {
        {"a store certificate by name",
         [](TzebNFe& n) {
             n.SetCaminhoCertificado("");
             n.SetTipoCertificado(ckMemory);
             n.NomeCertificado().SetText("EMPRESA FILIAL:11222333000181");
         },
         "branch.pem"},
        {"the file path cleared", [](TzebNFe& n) { n.SetCaminhoCertificado(""); }, nullptr},
        {"the password cleared", [](TzebNFe& n) { n.SetSenhaCertificado(""); }, nullptr},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TNFeHost host;
        const std::string nota = BuildNFe(NFeKey(80), 1, false);
        // Signing once with the original certificate puts it in use first; without this, a setting
        // that lingers after the change would go unnoticed.
        const std::string primeira = host.NFe.AssinarNota(nota);
        EXPECT_EQ(GetValueTag("X509Certificate", primeira), CertificadoBase64(TestPki().File("signer.pem")));
        const TRaised mudanca = RaisedBy([&] { c.Mudar(host.NFe); });
        if (!c.Assinante) {
            // The refusal may come from the setter itself or from the next signing. The note is
            // signed again only if the setter raised nothing, and either way the exception class
            // must be the same.
            const TRaised r = mudanca.ClassName.empty() ? RaisedBy([&] { host.NFe.AssinarNota(nota); }) : mudanca;
            EXPECT_EQ(r.ClassName, "EzebCertStoreException") << r.Message;
            continue;
        }
        EXPECT_EQ(mudanca.ClassName, "") << mudanca.Message;
        const std::string segunda = host.NFe.AssinarNota(nota);
        EXPECT_EQ(GetValueTag("X509Certificate", segunda), CertificadoBase64(TestPki().File(c.Assinante)));
        // Matching the certificate text alone would not show that its own private key made the
        // signature, so the signature is verified too.
        EXPECT_TRUE(AllVerify(host, segunda, 1));
    }
    unsetenv("ZEB_CERT_STORE_USER");
}

}  // namespace
}  // namespace zeb::test
