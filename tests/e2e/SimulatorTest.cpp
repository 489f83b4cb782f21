// The tax-authority simulator, driven as the system drives the real services: SOAP 1.2
// over TLS with the client certificate, notes signed by the system's signer. Its answers
// are checked against the official schemas with xmllint.
#include <gtest/gtest.h>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/velkor/VelkorSigner.h"
#include "platform/velkor/VelkorSoap.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebSefazSimulator.h"
#include "tests/support/zebSefazXml.h"
#include "tests/support/zebTestSchemas.h"
#include "tests/support/zebTestSmtpSink.h"
#include "tests/support/zebXmlText.h"

namespace zeb::test {
namespace {

using S = TSefazService;

// Every request document built in these tests declares this namespace. kWsdl is derived from it,
// so kNs has to stay first: objects at namespace scope in one file are initialised in the order of
// their definitions.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kWsdl = kNs + "/wsdl/";

// What a client posts to each service: WSDL service and operation.
struct TClientCall {
    // Key that ClientCall searches for.
    S Service;
    // Both names are joined unchanged into the SOAP action as kWsdl + Wsdl + "/" + Operation. The
    // Status row gives an action ending in "/wsdl/NFeStatusServico4/nfeStatusServicoNF". The
    // spelling and the mixed case are part of the contract, so they must not be harmonised.
    std::string Wsdl, Operation;
};

// The order of the rows matters in one place only: the first row is also what ClientCall falls
// back to for a service that has no row.
const TClientCall kCalls[] = {
    {S::Status, "NFeStatusServico4", "nfeStatusServicoNF"},
    {S::Authorisation, "NFeAutorizacao4", "nfeAutorizacaoLote"},
    {S::ReceiptQuery, "NFeRetAutorizacao4", "nfeRetAutorizacaoLote"},
    {S::ProtocolQuery, "NFeConsultaProtocolo4", "nfeConsultaNF"},
    {S::Voiding, "NFeInutilizacao4", "nfeInutilizacaoNF"},
    {S::Registry, "CadConsultaCadastro4", "consultaCadastro"},
    {S::Gtin, "ccgConsGtin", "ccgConsGTIN"},
    {S::Events, "NFeRecepcaoEvento4", "nfeRecepcaoEvento"},
    {S::Distribution, "NFeDistribuicaoDFe", "nfeDistDFeInteresse"},
    {S::AddressedNotes, "NfeConsultaDest", "nfeConsultaNFDest"},
    {S::Download, "NfeDownloadNF", "nfeDownloadNF"},
};

// Linear search through the table. The reference points into kCalls, which lives as long as the
// program, so callers may keep it.
const TClientCall& ClientCall(S service) {
    for (const TClientCall& c : kCalls)
        if (c.Service == service) return c;
    // A service without a row gets the Status names, while Post still asks the simulator for the
    // URL of the service it was given. A new service therefore needs a row before it is posted to.
    return kCalls[0];
}

// Settings for TLS with certificates on both sides: signer.p12 identifies the client and the
// simulator's CA file lets the client verify the server. The result is a copy, so a test can alter
// one setting, as the transport test does when it blanks the certificate.
velkor::THttpSettingsData Http(const TSefazSimulator& sim) {
    velkor::THttpSettingsData s;
    s.Certificate.CertificateType = velkor::ctFile;
    s.Certificate.CertificatePath = TestPki().File("signer.p12");
    s.Certificate.CertificatePassword = TestPki().Password;
    s.CAFile = sim.CAFile();
    s.Timeout = 30000;
    return s;
}

// Joins text without escaping, so the message must already be well-formed XML. It must also use
// the prefix q, which is bound here to the WSDL namespace of the service.
std::string Envelope(const std::string& wsdl, const std::string& message) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:q=\"" + kWsdl + wsdl +
           "\"><soap:Header/><soap:Body>" + message + "</soap:Body></soap:Envelope>";
}

// Posts the body to the service of the section and returns the whole reply.
std::string Post(const TSefazSimulator& sim, S service, const std::string& body, const std::string& section = "SP",
                 bool zip = false) {
    const TClientCall& c = ClientCall(service);
    // Gzip output is binary and cannot stand in XML, so it is compressed first and Base64-encoded
    // second. The zipped form changes two things that must agree: the element name nfeDadosMsgZip
    // here and the "Zip" suffix on the action below.
    std::string message = zip ? "<q:nfeDadosMsgZip>" + sefaz::Base64Encode(sefaz::Gzip(body)) + "</q:nfeDadosMsgZip>"
                              : "<q:nfeDadosMsg>" + body + "</q:nfeDadosMsg>";
    return velkor::PostSOAP(sim.Url(section, service), Envelope(c.Wsdl, message),
                            kWsdl + c.Wsdl + "/" + c.Operation + (zip ? "Zip" : ""), "nfeResultMsg", kWsdl + c.Wsdl,
                            Http(sim));
}

// The element of that name in the reply, as a document of its own.
std::string Element(const std::string& reply, const char* name) {
    // The search starts at the document node and not at the root element, so the root itself can
    // match too. The cast works because libxml2 gives xmlDoc and xmlNode the same leading fields.
    sefaz::TXmlDocPtr doc = sefaz::ParseXml(reply);
    xmlNode* found = doc ? sefaz::FindDescendant(reinterpret_cast<xmlNode*>(doc.get()), name) : nullptr;
    // A reply that does not parse and an element that is absent both give an empty string, so the
    // failure shows up in the caller's next comparison and not here.
    if (!found) return "";
    // The node found still belongs to the parsed reply. Copying it gives it a document of its own,
    // which can be serialised and checked against the schema of that root alone.
    sefaz::TXmlDocPtr copy = sefaz::CopyToDocument(found);
    return sefaz::Serialize(copy.get());
}

// Value of the first element of that name in the document.
std::string Field(const std::string& xml, const char* name) {
    // An absent element reads as empty, which tests use to assert that a field is missing. Where a
    // name occurs at two levels, the outer one comes first: in a batch answer "cStat" gives the
    // status of the batch, and Protocols is needed for the status of each note.
    sefaz::TXmlDocPtr doc = sefaz::ParseXml(xml);
    return doc ? sefaz::Text(sefaz::FindDescendant(reinterpret_cast<xmlNode*>(doc.get()), name)) : "";
}

// The element name says which part of the document gets signed: infNFe for notes, infInut for
// voiding, infEvento for events. The certificate is the same file that Http presents for TLS.
velkor::TSignerSettingsData Signer(const std::string& element) {
    velkor::TSignerSettingsData s;
    s.XmlElement = element;
    s.Certificate.CertificateType = velkor::ctFile;
    s.Certificate.CertificatePath = TestPki().File("signer.p12");
    s.Certificate.CertificatePassword = TestPki().Password;
    return s;
}

// The id must equal the Id attribute of the element to be signed, prefix included, such as "NFe"
// followed by the key. One signer object is created at the first call and shared by all later
// ones.
std::string Sign(const std::string& document, const std::string& id, const std::string& element) {
    static velkor::TXmlSigner signer;
    return signer.SignXmlById(document, id, Signer(element));
}

// The batch builder is asked for a single note starting at this number, and NFeKey must yield the
// same key for the number, because the signer looks the note up by "NFe" + key.
std::string SignedNote(int number) {
    std::string key = NFeKey(number);
    return Sign(BuildNFeBatch(1, number), "NFe" + key, "infNFe");
}

// The lot number is fixed at 42, a value that later tests search for and compare.
std::string Batch(const std::vector<std::string>& notes, bool sync) {
    std::string b = BuildEnviNFe(notes, "42");
    // The builder writes the asynchronous flag 0. The ten characters of "<indSinc>0" are swapped
    // for ten others. If the builder stopped writing that text, find would return npos and replace
    // would throw std::out_of_range.
    if (sync) b.replace(b.find("<indSinc>0"), 10, "<indSinc>1");
    return b;
}

// The infProt of each protNFe of an answer: (chNFe, cStat, digVal, nProt).
std::vector<std::vector<std::string>> Protocols(const std::string& answer) {
    // Callers index each row by position: 0 is the key, 1 the status, 2 the digest and 3 the
    // protocol number.
    std::vector<std::vector<std::string>> out;
    sefaz::TXmlDocPtr doc = sefaz::ParseXml(answer);
    // Only direct children of the root are read, so the caller passes the answer already cut out
    // by Element, not the whole SOAP reply.
    std::vector<xmlNode*> prots = sefaz::ChildElements(xmlDocGetRootElement(doc.get()), "protNFe");
    for (xmlNode* p : prots) {
        xmlNode* inf = sefaz::FirstChild(p, "infProt");
        // A child that is absent leaves an empty string in its place, so the positions hold for
        // rejected notes too, which carry no nProt.
        out.push_back({sefaz::ChildText(inf, "chNFe"), sefaz::ChildText(inf, "cStat"), sefaz::ChildText(inf, "digVal"),
                       sefaz::ChildText(inf, "nProt")});
    }
    return out;
}

// The digest the signer wrote into the note, for comparison with the digVal the simulator reports
// back.
std::string DigestOf(const std::string& signedNote) { return Field(signedNote, "DigestValue"); }

// GoogleTest builds a new fixture object for each test, so each starts with its own simulator. The
// test that expects exactly one recorded request depends on that.
class SimulatorTest : public ::testing::Test {
protected:
    TSefazSimulator sim;
};

TEST_F(SimulatorTest, StatusAtTheServerListsEndpointIsInOperation) {
    TMemIniFile ini(sim.ServersFile());
    // Ties the two ways of finding an endpoint together: the address a client reads from the
    // servers file must equal the one sim.Url gives, which is what Post uses.
    std::string url = ini.ReadString("SP", "NfeStatusServico4", "");
    ASSERT_EQ(url, sim.Url("SP", S::Status));
    // For the other servers file only the presence of an address is checked, section by section;
    // the section name is printed when one is missing.
    for (const char* section : {"RS", "SVCAN", "SVCRS", "AN"})
        EXPECT_FALSE(TMemIniFile(sim.ServersFile(true)).ReadString(section, "NfeRecepcao4", "").empty()) << section;

    std::string reply = Post(sim, S::Status, "<consStatServ xmlns=\"" + kNs +
                                                 "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                                 "<xServ>STATUS</xServ></consStatServ>");
    // The schema describes this element as a root, so it has to be taken out of the SOAP wrapping
    // before the check.
    std::string answer = Element(reply, "retConsStatServ");
    EXPECT_EQ(SchemaCheck(answer, "retConsStatServ_v4.00.xsd"), "");
    EXPECT_EQ(Field(answer, "cStat"), "107");
    EXPECT_EQ(Field(answer, "cUF"), "35");
    // An ASSERT and not an EXPECT, because front() on an empty list in the next line would be
    // undefined behaviour.
    ASSERT_EQ(sim.Requests().size(), 1u);
    TSefazRequest r = sim.Requests().front();
    EXPECT_EQ(r.Section, "SP");
    EXPECT_EQ(r.Action, kWsdl + "NFeStatusServico4/nfeStatusServicoNF");
    EXPECT_EQ(Field(r.Body, "xServ"), "STATUS");
    // The subject comes from the certificate that Http presented, which shows that the client
    // certificate reached the simulator during the handshake.
    EXPECT_NE(r.ClientSubject.find("EMPRESA TESTE"), std::string::npos);
}

// Walks the asynchronous path: the batch yields a receipt number, the receipt query yields one
// protocol per note, and the protocol query then finds the note by its key.
TEST_F(SimulatorTest, GoodBatchIsReceivedThenAuthorisedWithEachNotesDigest) {
    std::vector<std::string> notes{SignedNote(1), SignedNote(2)};
    std::string sent = Element(Post(sim, S::Authorisation, Batch(notes, false)), "retEnviNFe");
    EXPECT_EQ(SchemaCheck(sent, "retEnviNFe_v4.00.xsd"), "");
    // Everything below needs the receipt number, so the test stops here if the batch was refused
    // and prints the answer.
    ASSERT_EQ(Field(sent, "cStat"), "103") << sent;
    std::string receipt = Field(sent, "nRec");
    ASSERT_EQ(receipt.size(), 15u);

    std::string query = "<consReciNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>" + receipt +
                        "</nRec></consReciNFe>";
    std::string result = Element(Post(sim, S::ReceiptQuery, query), "retConsReciNFe");
    EXPECT_EQ(SchemaCheck(result, "retConsReciNFe_v4.00.xsd"), "");
    EXPECT_EQ(Field(result, "cStat"), "104");
    auto prots = Protocols(result);
    ASSERT_EQ(prots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Results are expected in the order of sending: index 0 belongs to note 1 and index 1 to
        // note 2.
        EXPECT_EQ(prots[i][0], NFeKey(static_cast<int>(i) + 1));
        EXPECT_EQ(prots[i][1], "100");
        EXPECT_EQ(prots[i][2], DigestOf(notes[i]));
        EXPECT_EQ(prots[i][3].size(), 15u);
    }
    EXPECT_NE(prots[0][3], prots[1][3]);

    // The authorised note is known to the protocol query afterwards; another is not.
    auto situation = [&](const std::string& key) {
        return Element(Post(sim, S::ProtocolQuery, "<consSitNFe xmlns=\"" + kNs +
                                                       "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"
                                                       "<chNFe>" + key + "</chNFe></consSitNFe>"),
                       "retConsSitNFe");
    };
    std::string known = situation(NFeKey(2)), unknown = situation(NFeKey(3));
    EXPECT_EQ(SchemaCheck(known, "retConsSitNFe_v4.00.xsd"), "");
    EXPECT_EQ(Field(known, "cStat"), "100");
    // Both queries must report the same protocol number. Index 1 is the entry of note 2, the one
    // asked for here.
    EXPECT_EQ(Field(known, "nProt"), prots[1][3]);
    EXPECT_EQ(Field(unknown, "cStat"), "217");
    // This replace changes query itself, so it has to remain the last use of that string. The 15
    // is the receipt length asserted earlier, and the substitute has 15 digits as well, so the
    // query stays well formed and only the receipt is unknown.
    EXPECT_EQ(Field(Element(Post(sim, S::ReceiptQuery, query.replace(query.find(receipt), 15, "351999999999999")),
                            "retConsReciNFe"),
                    "cStat"),
              "106");
}

// One batch carries a good, an altered and a wrongly signed note. The batch as a whole is still
// received, and the difference appears only in the status of each note.
TEST_F(SimulatorTest, EachSignatureIsJudgedOnItsOwn) {
    std::string good = SignedNote(1);
    std::string tampered = SignedNote(2);
    // Done after signing, with text of the same length, nine characters. The note still fits the
    // schema, but its content no longer matches the signed digest, hence 297.
    tampered.replace(tampered.find("PRODUTO 1"), 9, "PRODUTO 7");
    std::string foreign = SignedNote(3);  // carries the signature of note 1
    // Cuts note 3 from its signature to the end and appends the signature of note 1. The substr
    // stops before "</NFe>", so the closing tag is added back. That signature refers to the Id of
    // note 1, which is why 298 is expected and not 297.
    foreign.replace(foreign.find("<Signature"), std::string::npos,
                    good.substr(good.find("<Signature"), good.find("</NFe>") - good.find("<Signature")) + "</NFe>");

    std::string sent = Element(Post(sim, S::Authorisation, Batch({good, tampered, foreign}, false)), "retEnviNFe");
    ASSERT_EQ(Field(sent, "cStat"), "103") << sent;
    std::string result = Element(Post(sim, S::ReceiptQuery, "<consReciNFe xmlns=\"" + kNs +
                                                                "\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>" +
                                                                Field(sent, "nRec") + "</nRec></consReciNFe>"),
                                 "retConsReciNFe");
    EXPECT_EQ(SchemaCheck(result, "retConsReciNFe_v4.00.xsd"), "");
    auto prots = Protocols(result);
    ASSERT_EQ(prots.size(), 3u);
    EXPECT_EQ(prots[0][1], "100");
    EXPECT_EQ(prots[1][1], "297");
    EXPECT_EQ(prots[1][3], "");  // no protocol for a rejected note
    EXPECT_EQ(prots[2][1], "298");

    // The synchronous send answers at once, with the note's protocol.
    std::string sync = Element(Post(sim, S::Authorisation, Batch({tampered}, true)), "retEnviNFe");
    EXPECT_EQ(SchemaCheck(sync, "retEnviNFe_v4.00.xsd"), "");
    EXPECT_EQ(Field(sync, "cStat"), "104");
    EXPECT_EQ(Protocols(sync).at(0)[1], "297");
}

TEST_F(SimulatorTest, SignaturesOfCertificatesItCannotTrustAreRejected) {
    TTempDir dir;
    std::string untrusted = dir / "untrusted.p12";
    // The signer is given PKCS#12 files, so the PEM key and certificate are packed into one. The
    // shared test password is reused, which leaves the path as the only setting to change in the
    // loop.
    ASSERT_EQ(RunProcess({"openssl", "pkcs12", "-export", "-inkey", TestPki().File("other-server.key"), "-in",
                          TestPki().File("other-server.pem"), "-out", untrusted, "-passout",
                          "pass:" + TestPki().Password}),
              0);
    for (const std::string& file : {TestPki().File("expired.p12"), untrusted}) {
        // Only the signing certificate is exchanged. Post still presents signer.p12 for TLS, so
        // the connection succeeds and the rejection can only concern the signature.
        velkor::TSignerSettingsData s = Signer("infNFe");
        s.Certificate.CertificatePath = file;
        std::string key = NFeKey(5);
        velkor::TXmlSigner signer;
        std::string note = signer.SignXmlById(BuildNFe(key, 1, false), "NFe" + key, s);
        std::string sync = Element(Post(sim, S::Authorisation, Batch({note}, true)), "retEnviNFe");
        // The note is untouched after signing, so its digest matches. It still gets the same
        // status as the tampered note of the previous test.
        EXPECT_EQ(Protocols(sync).at(0)[1], "297") << file;
    }
}

// When the schema check fails, the answer concerns the batch: 215, no receipt, and therefore
// nothing to query afterwards.
TEST_F(SimulatorTest, SchemaFailuresAnswer215ForTheWholeBatch) {
    std::string note = SignedNote(1);
    // The three cases break a note, the batch header and the number of notes. The zip flag sends
    // one of them compressed, so the check is also exercised on an inflated request.
    struct TCase {
        std::string name, batch;
        bool zip;
    } cases[] = {
        {"note without natOp", Batch({Sign([] {
                                              // The element is removed before signing, so the
                                              // signature fits the shortened note and the schema
                                              // is the only thing violated.
                                              std::string n = BuildNFe(NFeKey(4), 1, false);
                                              // The length erased is that of the whole element
                                              // with the value VENDA. If the builder's value
                                              // changes, this text has to change with it, or the
                                              // wrong number of characters is cut.
                                              return n.erase(n.find("<natOp>"), std::string("<natOp>VENDA</natOp>").size());
                                          }(),
                                          "NFe" + NFeKey(4), "infNFe")},
                                     false),
         false},
        {"lot number with letters", [&] {
             // The lot number lies outside the signed infNFe, so the note's signature stays
             // intact. Ten characters are replaced by ten.
             std::string b = Batch({note}, false);
             return b.replace(b.find("<idLote>42"), 10, "<idLote>4A");
         }(),
         true},
        {"51 notes", Batch(std::vector<std::string>(51, note), false), false},
    };
    for (const TCase& c : cases) {
        std::string answer = Element(Post(sim, S::Authorisation, c.batch, "SP", c.zip), "retEnviNFe");
        // A refusal has to be a valid document of the same schema too, not just carry the right
        // status.
        EXPECT_EQ(SchemaCheck(answer, "retEnviNFe_v4.00.xsd"), "") << c.name;
        EXPECT_EQ(Field(answer, "cStat"), "215") << c.name;
        EXPECT_EQ(Field(answer, "nRec"), "") << c.name;
        // back() is the request posted two statements earlier; the simulator keeps the schema
        // errors it found with it.
        EXPECT_FALSE(sim.Requests().back().SchemaErrors.empty()) << c.name;
        EXPECT_EQ(sim.Requests().back().Zipped, c.zip) << c.name;
    }
}

TEST_F(SimulatorTest, RejectNextNoteAppliesOnceThenAuthorisesAgain) {
    // The bare "&" is deliberate input: the simulator has to escape it when it writes the reason
    // into the answer.
    sim.RejectNextNote("301", "Uso Denegado: Irregularidade fiscal do emitente & cia");
    std::string first = Element(Post(sim, S::Authorisation, Batch({SignedNote(1)}, true)), "retEnviNFe");
    // Sent zipped, so the same post also serves the check on the recorded body below.
    std::string second = Element(Post(sim, S::Authorisation, Batch({SignedNote(2)}, true), "SP", true), "retEnviNFe");
    EXPECT_EQ(SchemaCheck(first, "retEnviNFe_v4.00.xsd"), "");
    EXPECT_EQ(Protocols(first).at(0)[1], "301");
    // Field finds the reason of the batch first. The scripted reason stands deeper in the answer,
    // so the next line searches the raw text, where "&" appears as "&amp;".
    EXPECT_EQ(Field(first, "xMotivo"), "Lote processado");
    EXPECT_NE(first.find("Irregularidade fiscal do emitente &amp; cia"), std::string::npos);
    EXPECT_EQ(Protocols(second).at(0)[1], "100");
    // The zipped request is recorded as the document it inflates to.
    EXPECT_TRUE(sim.Requests().back().Zipped);
    EXPECT_EQ(Field(sim.Requests().back().Body, "idLote"), "42");
}

TEST_F(SimulatorTest, EveryServiceAnswersItsOfficialDocument) {
    std::string key = NFeKey(7);
    // The Id repeats the fields of the document, zero-padded: 35 (cUF), 24 (ano), 11222333000181
    // (CNPJ), 55 (mod), 001 (serie), 000000010 (nNFIni) and 000000012 (nNFFin). Changing one of
    // those fields below means changing this string.
    std::string inutId = "ID35241122233300018155001000000010000000012";
    std::string inut = Sign("<inutNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infInut Id=\"" + inutId +
                                "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano>"
                                "<CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
                                "<nNFFin>12</nNFFin><xJust>Numeracao pulada por falha no sistema</xJust></infInut></inutNFe>",
                            inutId, "infInut");
    // Built from the event type 110111, the key of the note and the sequence number 1 written as
    // two digits. It must agree with tpEvento, chNFe and nSeqEvento below.
    std::string eventId = "ID110111" + key + "01";
    std::string event = Sign("<evento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"" + eventId +
                                 "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + key +
                                 "</chNFe><dhEvento>2024-01-15T11:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                                 "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                                 "<descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
                                 "<xJust>Cancelamento por erro de digitacao</xJust></detEvento></infEvento></evento>",
                             eventId, "infEvento");
    // Has to precede the loop, as the distribution case expects an answer with a document, and the
    // end of the test unpacks this very one.
    sim.AddDistributionDocument("procNFe_v4.00.xsd", BuildNFeProc(key));
    // The position of a row matters: the event row is used again after the loop as cases[6], so
    // new rows belong after it.
    struct TCase {
        S service;
        std::string request, answer, xsd, cStat;
    } cases[] = {
        {S::Status, "<consStatServ xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>43</cUF><xServ>STATUS</xServ></consStatServ>",
         "retConsStatServ", "retConsStatServ_v4.00.xsd", "107"},
        {S::ReceiptQuery, "<consReciNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>351000000000999</nRec></consReciNFe>",
         "retConsReciNFe", "retConsReciNFe_v4.00.xsd", "106"},
        {S::ProtocolQuery, "<consSitNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + key + "</chNFe></consSitNFe>",
         "retConsSitNFe", "retConsSitNFe_v4.00.xsd", "217"},
        {S::Voiding, inut, "retInutNFe", "retInutNFe_v4.00.xsd", "102"},
        {S::Registry, "<ConsCad xmlns=\"" + kNs + "\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>SP</UF><CNPJ>11222333000181</CNPJ></infCons></ConsCad>",
         "retConsCad", "retConsCad_v2.00.xsd", "111"},
        {S::Gtin, "<consGTIN xmlns=\"" + kNs + "\" versao=\"1.00\"><GTIN>7891000315507</GTIN></consGTIN>",
         "retConsGTIN", "retConsGTIN_v1.00.xsd", "9490"},
        {S::Events, "<envEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>7</idLote>" + event + "</envEvento>",
         "retEnvEvento", "retEnvEvento_v1.00.xsd", "128"},
        {S::Distribution, "<distDFeInt xmlns=\"" + kNs + "\" versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000000</ultNSU></distNSU></distDFeInt>",
         "retDistDFeInt", "retDistDFeInt_v1.01.xsd", "138"},
        {S::AddressedNotes, "<consNFeDest xmlns=\"" + kNs + "\" versao=\"1.01\"><tpAmb>2</tpAmb><xServ>CONSULTAR NFE DEST</xServ><CNPJ>11222333000181</CNPJ><indNFe>0</indNFe><indEmi>0</indEmi><ultNSU>0</ultNSU></consNFeDest>",
         "retConsNFeDest", "retconsNFeDest_v1.01.xsd", "137"},
        {S::Download, "<downloadNFe xmlns=\"" + kNs + "\" versao=\"1.00\"><tpAmb>2</tpAmb><xServ>DOWNLOAD NFE</xServ><CNPJ>11222333000181</CNPJ><chNFe>" + key + "</chNFe></downloadNFe>",
         "retDownloadNFe", "retDownloadNFe_v1.00.xsd", "139"},
    };
    for (const TCase& c : cases) {
        const char* root = c.answer.c_str();
        // Events and distribution are posted to section AN, the other services to RS.
        std::string section = c.service == S::Events || c.service == S::Distribution ? "AN" : "RS";
        std::string answer = Element(Post(sim, c.service, c.request, section), root);
        EXPECT_EQ(SchemaCheck(answer, c.xsd), "") << c.answer << ": " << answer;
        EXPECT_EQ(Field(answer, "cStat"), c.cStat) << answer;
        EXPECT_EQ(sim.Requests().back().Section, section);

        std::string invalid = c.request;
        // Thirteen characters cover versao="4.00" with its quotes. The first match is the
        // attribute of the root, outside the signed elements, so the voiding and event signatures
        // are not disturbed and only the version is wrong.
        invalid.replace(invalid.find("versao=\""), 13, "versao=\"9.99\"");
        std::string rejected = Element(Post(sim, c.service, invalid, section), root);
        EXPECT_EQ(SchemaCheck(rejected, c.xsd), "") << c.answer << " (215): " << rejected;
        EXPECT_EQ(Field(rejected, "cStat"), "215") << rejected;
    }
    // Each event is answered on its own; the distributed document inflates back.
    std::string events = Element(Post(sim, S::Events, cases[6].request, "AN"), "retEnvEvento");
    // The event's own answer is cut out first, because the status of the lot, 128, stands before
    // it and would be found instead.
    EXPECT_EQ(Field(Element(events, "retEvento"), "cStat"), "135");
    EXPECT_EQ(Field(Element(events, "retEvento"), "chNFe"), key);
    // front() is the valid request of the loop; the second one recorded for this service is the
    // variant with version 9.99.
    std::string distributed = Element(sim.Requests(S::Distribution).front().Answer, "docZip");
    std::string inflated;
    // Undoes the packing in reverse order, Base64 first and then gzip.
    ASSERT_TRUE(sefaz::Gunzip(Base64Decode(Field(distributed, "docZip")), inflated, 1 << 20));
    EXPECT_EQ(inflated, BuildNFeProc(key));
}

TEST_F(SimulatorTest, TransportMistakesFailAsTheRealServiceDoes) {
    std::string body = "<consStatServ xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    std::string envelope = Envelope("NFeStatusServico4", "<q:nfeDadosMsg>" + body + "</q:nfeDadosMsg>");
    // Calls PostSOAP directly, since Post would always supply a matching URL, action and
    // certificate. An EServerError becomes its message and success becomes "posted"; an exception
    // of another type escapes and fails the test.
    auto post = [&](const std::string& url, const std::string& action, velkor::THttpSettingsData settings) {
        try {
            velkor::PostSOAP(url, envelope, action, "nfeResultMsg", kWsdl + "NFeStatusServico4", settings);
        } catch (const EServerError& e) {
            return std::string(e.what());
        }
        return std::string("posted");
    };
    std::string action = kWsdl + "NFeStatusServico4/nfeStatusServicoNF";
    velkor::THttpSettingsData noCertificate = Http(sim);
    // The CA file and the timeout stay in place, so the missing client certificate is the only
    // difference from a working call.
    noCertificate.Certificate = {};
    EXPECT_NE(post(sim.Url("SP", S::Status), action + "2", Http(sim)).find("Unknown SOAP action"), std::string::npos);
    // Swaps "/SP/" for "/XX/", four characters for four, giving a path with a section the
    // simulator does not serve.
    EXPECT_NE(post(sim.Url("SP", S::Status).replace(sim.Url("SP", S::Status).find("/SP/"), 4, "/XX/"), action, Http(sim))
                  .find("404"),
              std::string::npos);
    // Only the failure is asserted, not its wording.
    EXPECT_NE(post(sim.Url("SP", S::Status), action, noCertificate), "posted");
    // The control case: the same helper and envelope succeed when nothing is altered, so the
    // failures above come from the one change each of them made.
    EXPECT_EQ(post(sim.Url("SP", S::Status), action, Http(sim)), "posted");
}

}  // namespace
}  // namespace zeb::test
