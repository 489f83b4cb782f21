/*
 * Signs documents with certificates of a test PKI and has the result judged by xmlsec1, a program
 * independent of the signer. Small builders make the XML, Settings selects the certificate,
 * SignXmlById returns the document with its Signature, and Verifies runs the outside check;
 * Tampered supplies the counterexample that must fail. The project's own verifier is then held
 * against xmlsec1 on the same documents. Further tests cover the kept certificate, the exact place
 * of the Signature and the inputs that must be refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorCertificateStore.h"
#include "platform/velkor/VelkorSecrets.h"
#include "platform/velkor/VelkorSigner.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorVerifier.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::TestPki;

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kKey = "35240112345678000195550010000000011000000010";

// One signable document of each kind: the element, its Id, the document and the wrappers
// that carry it on the wire.
struct TKind {
    std::string element, id, document;
    // Put around the signed text by plain concatenation. A signature has to stay valid when its
    // document gains a new parent in the same namespace. The list is empty for kinds tested only
    // on their own.
    std::vector<std::pair<std::string, std::string>> wrappers;  // before, after
};

// The name goes in as it is, so a caller must pass it already escaped, such as "&amp;" for an
// ampersand. The line feed inside infCpl is deliberate: it is content, and the signer has to carry
// it through as a character reference.
std::string Note(const std::string& key, const std::string& name) {
    return "<NFe xmlns=\"" + kNs + "\"><infNFe versao=\"4.00\" Id=\"NFe" + key +
           "\"><ide><cUF>35</cUF><natOp>VENDA</natOp></ide><emit><xNome>" + name +
           "</xNome></emit><infAdic><infCpl>linha 1\nlinha 2</infCpl></infAdic></infNFe></NFe>";
}

// The second wrapper of the note and of the event adds a reply behind the signed document. In the
// event's case that reply holds another infEvento, but without an Id, so the reference still leads
// to a single element.
std::vector<TKind> Kinds() {
    std::string ev = "ID110111" + kKey + "01";
    return {
        {"infNFe", "NFe" + kKey, Note(kKey, "Padaria Sao Joao"),
         {{"<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>1</idLote><indSinc>1</indSinc>", "</enviNFe>"},
          {"<nfeProc xmlns=\"" + kNs + "\" versao=\"4.00\">",
           "<protNFe versao=\"4.00\"><infProt><cStat>100</cStat></infProt></protNFe></nfeProc>"}}},
        {"infEvento", ev,
         "<evento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"" + ev +
             "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><chNFe>" + kKey +
             "</chNFe><tpEvento>110111</tpEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
             "<xJust>Erro na emissao da nota</xJust></detEvento></infEvento></evento>",
         {{"<envEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>1</idLote>", "</envEvento>"},
          {"<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\">",
           "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></procEventoNFe>"}}},
        {"infInut", "ID35241234567800019555001000000001000000010",
         "<inutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut Id=\"ID35241234567800019555001000000001000000010\">"
             "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><xJust>Numeracao pulada por falha</xJust></infInut></inutNFe>",
         {}},
        {"infDPEC", "DPEC12345678000195",
         "<envDPEC xmlns=\"" + kNs + "\" versao=\"1.01\"><infDPEC Id=\"DPEC12345678000195\"><ideDec><cUF>35</cUF>"
             "</ideDec><resNFe><chNFe>" + kKey + "</chNFe></resNFe></infDPEC></envDPEC>",
         {}},
    };
}

// All the certificate files used here open with the one password of the test PKI. A test that
// needs a wrong or different one changes the returned copy.
TSignerSettingsData Settings(const std::string& element, const std::string& file = "signer.p12") {
    TSignerSettingsData s;
    s.XmlElement = element;
    s.Certificate.CertificateType = ctFile;
    s.Certificate.CertificatePath = TestPki().File(file);
    s.Certificate.CertificatePassword = TestPki().Password;
    return s;
}

// xmlsec1 checks the index-th signature (1-based) of the text with the test root as trust.
bool Verifies(const std::string& xml, const std::string& element, int index = 1,
              std::string* output = nullptr) {
    test::TTempDir tmp;
    test::WriteFile(tmp / "doc.xml", xml);
    std::string out;
    // Without a DTD, xmlsec1 does not know that Id is an identifier and could not follow the
    // reference; --id-attr tells it so for this element in this namespace. The parentheses in the
    // XPath make the index count over the whole document, where without them it would count within
    // each parent. local-name() spares declaring a prefix for the signature namespace.
    int rc = test::RunProcess({"xmlsec1", "--verify", "--trusted-pem", TestPki().File("ca.pem"),
                               "--id-attr:Id", kNs + ":" + element, "--node-xpath",
                               "(//*[local-name()='Signature'])[" + std::to_string(index) + "]",
                               tmp / "doc.xml"},
                              &out);
    if (output) *output = out;
    return rc == 0;
}

std::string RemoveCrLf(std::string s) {
    // The search starts from the beginning after each removal, so pairs formed by a removal go
    // too: of "\r\r\n\n" the middle pair goes first, then the one left over.
    for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.erase(p, 2);
    return s;
}

// One changed byte inside the signed text of the element with that Id.
std::string Tampered(std::string xml, const std::string& id) {
    size_t at = xml.find("Id=\"" + id + "\"");
    // Steps from one ">" to the next while a tag follows directly, and so stops before the first
    // text within the element. In a note it passes infNFe and ide and stops after "<cUF>", where
    // 35 becomes 45. The Id must be present in the document.
    while ((at = xml.find('>', at + 1)) != std::string::npos && xml[at + 1] == '<') {
    }
    // A digit 3 becomes 4 and anything else becomes 3, so the byte is certain to change while the
    // XML stays well formed.
    xml[at + 1] = xml[at + 1] == '3' ? '4' : '3';  // the first character of the first text
    return xml;
}

TEST(Signer, EachKindVerifiesAsReturnedCleanedAndEmbedded) {
    TXmlSigner signer;
    for (const auto& kind : Kinds()) {
        SCOPED_TRACE(kind.element);
        std::string signed_ = signer.SignXmlById(kind.document, kind.id, Settings(kind.element));
        std::string out;
        EXPECT_TRUE(Verifies(signed_, kind.element, 1, &out)) << out << "\n" << signed_;
        // The note's text holds a line feed, so this also shows that it was written as a reference
        // and not literally.
        EXPECT_EQ(signed_.find('\n'), std::string::npos);
        EXPECT_EQ(signed_.find('\r'), std::string::npos);
        // An XML declaration may stand only at the start of a document; with one here, the
        // wrappers below would produce invalid XML.
        EXPECT_EQ(signed_.rfind("<?xml", 0), std::string::npos);
        EXPECT_NE(signed_.find(std::string("</") + kind.element + ">" + kSignatureStartTag), std::string::npos)
            << "the Signature follows the signed element";
        // With no line break in the text there is nothing to strip, so a step that removes CR LF
        // pairs cannot break the signature.
        EXPECT_TRUE(Verifies(RemoveCrLf(signed_), kind.element));
        for (const auto& [before, after] : kind.wrappers) {
            EXPECT_TRUE(Verifies(before + signed_ + after, kind.element, 1, &out)) << before << out;
        }
        // Guards against a check that accepts everything: a single changed character must make
        // xmlsec1 refuse.
        EXPECT_FALSE(Verifies(Tampered(signed_, kind.id), kind.element));
    }
}

TEST(Signer, FormattedInputIsSignedWithoutItsFormatting) {
    std::string formatted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<NFe xmlns=\"" + kNs +
                            "\">\r\n  <infNFe versao=\"4.00\" Id=\"NFe" + kKey +
                            "\">\r\n    <ide><cUF>35</cUF></ide>\r\n    <emit><xNome> A  B </xNome></emit>\r\n"
                            "  </infNFe>\r\n</NFe>\r\n";
    // Indentation between elements and the XML declaration disappear, while the spaces within
    // xNome, " A  B ", are content and stay. The comparison covers everything from the first
    // character to the start of the Signature.
    std::string signed_ = TXmlSigner().SignXmlById(formatted, "NFe" + kKey, Settings("infNFe"));
    EXPECT_EQ(signed_.rfind("<NFe xmlns=\"" + kNs + "\"><infNFe versao=\"4.00\" Id=\"NFe" + kKey +
                                "\"><ide><cUF>35</cUF></ide><emit><xNome> A  B </xNome></emit></infNFe>" +
                                kSignatureStartTag,
                            0),
              0u)
        << signed_;
    EXPECT_TRUE(Verifies(signed_, "infNFe"));
}

TEST(Signer, AccentsAndEntitiesStayAsTheyAre) {
    std::string signed_ =
        TXmlSigner().SignXmlById(Note(kKey, "Açúcar &amp; Café Ltda"), "NFe" + kKey, Settings("infNFe"));
    // The accented letters stay as UTF-8 rather than turning into references, and "&amp;" is not
    // escaped a second time.
    EXPECT_NE(signed_.find("<xNome>Açúcar &amp; Café Ltda</xNome>"), std::string::npos) << signed_;
    // A literal line feed would be lost or altered by a program that cleans line breaks, and the
    // digest would no longer match; as "&#10;" it survives.
    EXPECT_NE(signed_.find("linha 1&#10;linha 2"), std::string::npos);
    EXPECT_TRUE(Verifies(signed_, "infNFe"));
}

// The Base64 body of the certificate in a PEM file of the test PKI.
std::string PemBody(const std::string& file) {
    std::string body;
    bool inside = false;
    // Collects characters into a line and handles it at each line feed. Only lines between the
    // markers are joined, without breaks, as the signature carries the Base64 in one piece; a
    // private key or other text in the file is skipped.
    for (std::string line; const char c : test::ReadFile(TestPki().File(file))) {
        if (c != '\n') { line += c; continue; }
        if (line.find("-----BEGIN CERTIFICATE") != std::string::npos) inside = true;
        else if (line.find("-----END CERTIFICATE") != std::string::npos) inside = false;
        else if (inside) body += line;
        line.clear();
    }
    return body;
}

std::string KeyInfoCertificate(const std::string& signed_) {
    // The 17 is the length of the opening tag. The text must hold a certificate; with several, the
    // first is returned.
    const size_t a = signed_.find("<X509Certificate>") + 17;
    return signed_.substr(a, signed_.find("</X509Certificate>") - a);
}

TEST(Signer, KeyInfoHoldsOnlyTheSignersCertificate) {
    std::string signed_ = TXmlSigner().SignXmlById(Note(kKey, "X"), "NFe" + kKey, Settings("infNFe"));
    // The closing tags directly behind the Base64 prove that no issuer certificate follows it.
    EXPECT_NE(signed_.find("<X509Data><X509Certificate>" + PemBody("signer.pem") +
                           "</X509Certificate></X509Data>"),
              std::string::npos)
        << signed_;
}

// The certificate kept open between signatures is the one the settings select at each call.
TEST(Signer, AKeptCertificateGivesWayToEveryChangeOfTheSettings) {
    test::TTempDir tmp("keptcert");
    // The key and the store folder apply to the whole process and must stay set through all the
    // steps below; the last two lines of the test clear them for the tests that follow.
    SetSecretKey(std::string(32, 'k'));
    SetStoreFolder(ctMemory, tmp / "store/");
    TCertificateStore store(Settings("infNFe").Certificate);
    // Both certificates go into the same store, so the later steps can switch between them by name
    // alone.
    store.AddCertificate(TestPki().File("signer.p12"), TestPki().Password);
    store.AddCertificate(TestPki().File("nosign.p12"), TestPki().Password);
    // The signer's certificate under another password.
    std::string pem;
    // Unpacks the signer's file to PEM and packs it again with the password "outra". The
    // certificate and key stay the same but the file and password differ, so a correct switch
    // again yields signer.pem.
    ASSERT_EQ(test::RunProcess({"openssl", "pkcs12", "-in", TestPki().File("signer.p12"), "-passin",
                                "pass:" + TestPki().Password, "-nodes"},
                               &pem),
              0);
    test::WriteFile(tmp / "signer.pem", pem);
    ASSERT_EQ(test::RunProcess({"openssl", "pkcs12", "-export", "-in", tmp / "signer.pem", "-out",
                                tmp / "outra.p12", "-passout", "pass:outra"}),
              0);
    // One path serves for three different files, so a cache that compared only the path would be
    // caught returning an old certificate.
    const std::string file = tmp / "empresa.pfx";
    // The steps build on each other, because the settings are not reset between them: "the wrong
    // password again" changes nothing and relies on the step before. Their order therefore
    // matters.
    struct TStep {
        const char* Name;
        std::function<void(TSignerSettingsData&)> Change;
        const char* Pem;  // the certificate the signature carries; nullptr: the call fails
    };
    const TStep steps[] = {
        {"a file", [&](TSignerSettingsData& s) {
             test::WriteFile(file, test::ReadFile(TestPki().File("signer.p12")));
             s.Certificate.CertificatePath = file;
         }, "signer.pem"},
        {"the same path with another file", [&](TSignerSettingsData&) {
             // Only the bytes on disk change here; the settings are identical to those of the
             // previous call.
             test::WriteFile(file, test::ReadFile(TestPki().File("nosign.p12")));
         }, "nosign.pem"},
        {"another file and its password", [&](TSignerSettingsData& s) {
             // File and password change together. The next step then spoils only the password, and
             // the certificate already opened must not hide that.
             test::WriteFile(file, test::ReadFile(tmp / "outra.p12"));
             s.Certificate.CertificatePassword = "outra";
         }, "signer.pem"},
        {"a wrong password", [&](TSignerSettingsData& s) { s.Certificate.CertificatePassword = "errada"; },
         nullptr},
        {"the wrong password again", [&](TSignerSettingsData&) {}, nullptr},
        {"a store certificate by name", [&](TSignerSettingsData& s) {
             // Resets the certificate part, so that neither the file path nor the wrong password
             // carries over to the store. The element to sign lies outside that part and stays.
             s.Certificate = {};
             s.Certificate.CertificateType = ctMemory;
             s.Certificate.CertificateName = "SEM ASSINATURA:12345678000195";
         }, "nosign.pem"},
        {"another name", [&](TSignerSettingsData& s) {
             s.Certificate.CertificateName = "EMPRESA TESTE:12345678000195";
         }, "signer.pem"},
    };
    // Declared before the signer, which holds a pointer to it, and therefore destroyed after it.
    TCertificateCache kept;
    TXmlSigner signer(&kept);
    TSignerSettingsData settings = Settings("infNFe");
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change(settings);
        std::string signed_;
        try {
            // A refused call leaves signed_ empty, and the check below compares that with what the
            // step expects. Another type of exception is not caught and fails the test.
            signed_ = signer.SignXmlById(Note(kKey, "X"), "NFe" + kKey, settings);
        } catch (const EServerError&) {
        }
        EXPECT_EQ(signed_.empty(), step.Pem == nullptr);
        if (!step.Pem) continue;
        EXPECT_EQ(KeyInfoCertificate(signed_), PemBody(step.Pem));
        // For the other certificate only its presence in the signature is compared.
        if (std::string(step.Pem) == "signer.pem") {
            EXPECT_TRUE(Verifies(signed_, "infNFe"));
        }
    }
    SetStoreFolder(ctMemory, "");
    SetSecretKey("");
}

TEST(Signer, EachNoteOfABatchIsSignedAndVerifiedOnItsOwn) {
    std::string key2 = "35240112345678000195550010000000021000000020";
    std::string batch = "<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>7</idLote>" +
                        Note(kKey, "Primeira") + Note(key2, "Segunda") + "</enviNFe>";
    TXmlSigner signer;
    batch = signer.SignXmlById(batch, "NFe" + kKey, Settings("infNFe"));
    // Works on text that already carries the first note's signature, which has to come through
    // unharmed. The indexes 1 and 2 below follow document order.
    batch = signer.SignXmlById(batch, "NFe" + key2, Settings("infNFe"));
    EXPECT_TRUE(Verifies(batch, "infNFe", 1));
    EXPECT_TRUE(Verifies(batch, "infNFe", 2));
    std::string tampered = Tampered(batch, "NFe" + key2);
    // Each signature refers to its own note by Id, so a change in the second note must leave the
    // first one valid.
    EXPECT_TRUE(Verifies(tampered, "infNFe", 1));
    EXPECT_FALSE(Verifies(tampered, "infNFe", 2));
    // Signing a note again replaces its signature instead of adding one.
    std::string again = signer.SignXmlById(batch, "NFe" + kKey, Settings("infNFe"));
    // Both sides give the position of the second Signature in the batch. Replacing the first with
    // one of equal length leaves it in place; an added one would become the second itself, at an
    // earlier position.
    EXPECT_EQ(again.find(kSignatureStartTag, again.find(kSignatureStartTag) + 1),
              batch.find(kSignatureStartTag, batch.find(kSignatureStartTag) + 1));
    EXPECT_TRUE(Verifies(again, "infNFe", 1));
}

// The signature goes in and nothing else moves: the elements and texts beside the signed
// element and beside its ancestors stay where they were, in a batch and in a wrapper.
TEST(Signer, EverythingBesideTheSignedElementKeepsItsPlace) {
    const std::string key2 = "35240112345678000195550010000000021000000020";
    // The texts t1 to t4 mark the gaps between elements, so any text that is moved or dropped
    // shows. The split between head and tail is where the Signature belongs: at the end of the
    // parent NFe, behind infNFeSupl and t3, not directly behind infNFe.
    const std::string head = "<lote xmlns=\"" + kNs + "\"><idLote>7</idLote>t1<NFe><infNFe Id=\"NFe" + kKey +
                             "\"><ide>1</ide></infNFe>t2<infNFeSupl><qrCode>q</qrCode></infNFeSupl>t3";
    const std::string tail = "</NFe>t4<NFe><infNFe Id=\"NFe" + key2 + "\"><ide>2</ide></infNFe></NFe><fim/></lote>";
    const std::string signed_ = TXmlSigner().SignXmlById(head + tail, "NFe" + kKey, Settings("infNFe"));
    ASSERT_EQ(signed_.rfind(head + kSignatureStartTag, 0), 0u) << signed_;
    // The 12 is the length of "</Signature>"; the rest of the document must follow byte for byte.
    EXPECT_EQ(signed_.substr(signed_.find("</Signature>") + 12), tail);
    std::string out;
    EXPECT_TRUE(Verifies(signed_, "infNFe", 1, &out)) << out;
}

// The verifier's reason; "" when every signature verifies.
std::string VerifyFailure(const std::string& xml) {
    // Catches only EServerError, the type the verifier uses to refuse a document; anything else
    // ends the calling test as a failure.
    try {
        VerifyXmlSignatures(xml);
        return "";
    } catch (const EServerError& e) {
        return e.Message();
    }
}

TEST(Verifier, AgreesWithXmlsec1OnEachSignatureAndRefusesMovedReferences) {
    const std::string key2 = "35240112345678000195550010000000021000000020";
    TXmlSigner signer;
    std::string batch = "<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>7</idLote>" +
                        Note(kKey, "Primeira") + Note(key2, "Segunda") + "</enviNFe>";
    batch = signer.SignXmlById(batch, "NFe" + kKey, Settings("infNFe"));
    batch = signer.SignXmlById(batch, "NFe" + key2, Settings("infNFe"));
    const std::string tampered = Tampered(batch, "NFe" + key2);
    // The signed infNFe moved below another element, a copy of it left where it was.
    const std::string signedNote = batch.substr(batch.find("<infNFe"), batch.find("</infNFe>") + 9 - batch.find("<infNFe"));
    // What stays beside the signature has the same Id but other content, cUF 99 instead of 35. The
    // next replacement puts the genuine element under obs, so a verifier that simply took
    // whichever element matched the digest would accept a document whose note was exchanged.
    std::string wrapped = StringReplace(batch, signedNote, "<infNFe versao=\"4.00\" Id=\"NFe" + kKey +
                                                               "\"><ide><cUF>99</cUF></ide></infNFe>", 0);
    wrapped = StringReplace(wrapped, "<idLote>7</idLote>", "<idLote>7</idLote><obs>" + signedNote + "</obs>", 0);
    const std::string noSignature = Note(kKey, "X");
    struct Case {
        const char* name;
        std::string document;
        std::string failure;  // "" when it verifies
    } cases[] = {
        {"two signed notes", batch, ""},
        {"second note changed", tampered, "Signature 2 does not verify: the digest of infNFe"},
        {"Id on two elements", wrapped, "Signature 1 does not verify: the Id \"NFe" + kKey},
        {"no signature", noSignature, "The document holds no XML signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is only the start of the message. For an expected "" this compares
        // nothing, so the next line checks that both are empty or neither is.
        EXPECT_EQ(VerifyFailure(c.document).substr(0, c.failure.size()), c.failure);
        EXPECT_EQ(VerifyFailure(c.document).empty(), c.failure.empty());
        // The unsigned document is left out, since xmlsec1 has no signature node to examine there.
        // For the others, both signatures must pass in xmlsec1 exactly when the project's verifier
        // accepts the document.
        if (c.failure.empty() || c.document != noSignature) {
            EXPECT_EQ(Verifies(c.document, "infNFe", 1) && Verifies(c.document, "infNFe", 2), c.failure.empty());
        }
    }
}

TEST(Signer, RefusesWhatCannotBeSignedSafely) {
    // Two notes with one Id would leave open which of them the signature covers.
    std::string twice = "<enviNFe xmlns=\"" + kNs + "\">" + Note(kKey, "A") + Note(kKey, "B") + "</enviNFe>";
    // Here the second holder of the Id is an element of another name, which shows that duplicates
    // are looked for beyond infNFe.
    std::string otherWithId = "<NFe xmlns=\"" + kNs + "\"><infNFe Id=\"X1\"><a/></infNFe><b Id=\"X1\"/></NFe>";
    struct Case {
        // The message is a fragment expected somewhere in the error, so that each input is refused
        // for its own reason. Examples: an Id found on infNFe while infEvento is asked for, or a
        // root element, which has no parent to take the Signature.
        std::string document, id, element, message;
    } cases[] = {
        {twice, "NFe" + kKey, "infNFe", "More than one element"},
        {otherWithId, "X1", "infNFe", "More than one element"},
        {Note(kKey, "A"), "NFe999", "infNFe", "No element with Id"},
        {Note(kKey, "A"), "NFe" + kKey, "infEvento", "is not infEvento"},
        {Note(kKey, "A"), "", "infNFe", "No Id"},
        {"<infNFe Id=\"A1\"><a/></infNFe>", "A1", "infNFe", "needs a parent"},
        {"<NFe><infNFe Id=\"A1\">", "A1", "infNFe", "Invalid XML"},
        {"<!DOCTYPE NFe [<!ENTITY e \"x\">]><NFe><infNFe Id=\"A1\">&e;</infNFe></NFe>", "A1", "infNFe", "entity"},
    };
    TXmlSigner signer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            signer.SignXmlById(c.document, c.id, Settings(c.element));
            // Reached only when no exception came, that is, when a document that should be refused
            // was signed.
            ADD_FAILURE() << "signed";
        } catch (const EServerError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

TEST(Signer, CertificateProblemsReachTheCaller) {
    TXmlSigner signer;
    TSignerSettingsData wrong = Settings("infNFe");
    // A password that does not open the file must surface as an EServerError, not as an empty or
    // unsigned result.
    wrong.Certificate.CertificatePassword = "nope";
    EXPECT_THROW(signer.SignXmlById(Note(kKey, "A"), "NFe" + kKey, wrong), EServerError);
    // The legacy file holds the same key: its signature verifies too.
    std::string signed_ = signer.SignXmlById(Note(kKey, "A"), "NFe" + kKey, Settings("infNFe", "signer-legacy.p12"));
    EXPECT_TRUE(Verifies(signed_, "infNFe"));
}

}  // namespace
}  // namespace zeb::velkor
