// Notes as other systems write them (attribute order and quotes of infNFe, indentation,
// the NFC-e's QR-code group) through signing, both send roads and the recipient file; and
// the check of a recipient file, whose signature must really verify.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

// A table of ways to write the same note is run through signing and then through both the
// synchronous and the batch road, each in a host of its own, and both roads end in one shared
// check of the recipient file. The access key ties the steps together: it is built first, put in
// the note's Id, and later names the logs and the delivered file. Two further tests cover a note
// whose key cannot be read, which must stop before any request, and a delivered file altered after
// signing, where the component's verdict is compared with an independent verification.
const std::string kQrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=";
const std::string kUrlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";

// One way of writing a note. Aspas applies to the two attributes of infNFe only, and Modelo 65
// also brings the infNFeSupl group.
struct TForma {
    const char* Nome;
    int Modelo;
    bool VersaoPrimeiro;  // versao="4.00" before Id
    char Aspas;
    bool Indentada;
};

std::string ChaveDe(int n, int modelo) {
    std::string key = NFeKey(n);
    if (modelo == 65) {  // model 65 in the key, with its check digit again
        key.replace(20, 2, "65");
        int soma = 0;
        // The weights run from the right, 2 up to 9 and then 2 again: position 42 gets 2, position
        // 35 gets 9 and position 34 gets 2. A sum of 400 leaves 4 when divided by 11 and gives the
        // digit 7; a rest of 0 or 1 gives 0.
        for (int i = 42, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1) soma += (key[i] - '0') * peso;
        const int resto = soma % 11;
        key[43] = static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return key;
}

std::string Supl(const std::string& key) {
    return "<infNFeSupl><qrCode><![CDATA[" + kQrCode + key + "|2|2|1|" + std::string(40, 'A') +
           "]]></qrCode><urlChave>" + kUrlChave + "</urlChave></infNFeSupl>";
}

// The note as the other system hands it over, unsigned.
std::string Nota(const TForma& f, const std::string& key) {
    std::string nota = BuildNFe(key, 1, false);
    const std::string q(1, f.Aspas);
    const std::string id = "Id=" + q + "NFe" + key + q, versao = "versao=" + q + "4.00" + q;
    // The opening tag is matched as one whole text, so it has to follow exactly what BuildNFe
    // writes, or the note would keep its usual form.
    nota = StringReplace(nota, "<infNFe Id=\"NFe" + key + "\" versao=\"4.00\">",
                         "<infNFe " + (f.VersaoPrimeiro ? versao + "  " + id : id + " " + versao) + ">", 0);
    // The group goes right behind the closing tag of infNFe, which is 9 characters long. It is
    // inserted before the indenting step so that it is indented too.
    if (f.Modelo == 65) nota.insert(nota.find("</infNFe>") + 9, Supl(key));
    if (f.Indentada) {  // an indenter's output: blanks between elements, none in a text
        nota = ReplaceAll(nota, "><", ">\n  <");
        // The CDATA section also contains the character pair that was split, at both of its ends.
        // These two breaks are taken out again, because blanks there would become part of the
        // QR-code text.
        nota = ReplaceAll(ReplaceAll(nota, "<qrCode>\n  <!", "<qrCode><!"), "]]>\n  </qrCode>", "]]></qrCode>");
        nota = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + nota + "\n";
    }
    return nota;
}

const TForma kFormas[] = {
    {"Id then versao, compact", 55, false, '"', false},
    {"versao then Id", 55, true, '"', false},
    {"single quotes, versao then Id", 55, true, '\'', false},
    {"indented", 55, false, '"', true},
    {"NFC-e with infNFeSupl, versao then Id", 65, true, '"', false},
    {"NFC-e with infNFeSupl, indented, single quotes", 65, true, '\'', true},
};

// The text of a child of infNFeSupl ("" when the group is absent).
std::string DoSupl(const std::string& xml, const std::string& tag) {
    std::string v = Trim(GetValueTag(tag, GetValueTag("infNFeSupl", xml)));
    // Takes off the 9 characters that open a CDATA section and the 3 that close it: a text of 15
    // characters leaves the 3 in the middle. Both sides of a comparison go through here, so only
    // the content counts.
    if (StartsStr("<![CDATA[", v)) v = v.substr(9, v.size() - 12);
    return v;
}

bool Verifica(const TNFeHost& host, const std::string& xml) {
    // The result must be exactly one true verdict, so an empty list fails just as a bad signature
    // does.
    return sefaz::VerifySignatures(xml, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"),
                                   host.Dir.Path()) == std::vector<bool>{true};
}

// What every road must end with: the nfeProc named by the key, valid, its signature
// verified, the QR-code group where it was given and as it was given.
void ChecarDestinatario(TNFeHost& host, const TForma& f, const std::string& key) {
    // The folder must hold this one file and nothing else. A failed ASSERT leaves only this
    // function, and the calling test goes on.
    ASSERT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{key + "-nfe.xml"});
    const std::string proc = host.Read("XmlDestinatario/" + key + "-nfe.xml");
    EXPECT_EQ(SchemaCheck(proc, "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(sefaz::VerifySignatures(proc, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"),
                                      host.Dir.Path()),
              std::vector<bool>{true});
    // For model 55 the expected text is empty, so a group that was never given must not appear
    // either.
    EXPECT_EQ(DoSupl(proc, "qrCode"), f.Modelo == 65 ? DoSupl(Supl(key), "qrCode") : "");
    EXPECT_EQ(DoSupl(proc, "urlChave"), f.Modelo == 65 ? kUrlChave : "");
    TStringList erros;
    EXPECT_TRUE(host.NFe.ValidarArquivoXmlDestinatario(proc, &erros)) << erros.Text();
}

TEST(ForeignNotes, EveryFormIsSignedSentAndDeliveredByItsKey) {
    int numero = 40;
    for (const TForma& f : kFormas) {
        SCOPED_TRACE(f.Nome);
        // Each form gets its own number, from 40 upwards. Both roads use the same key, which works
        // because each has a separate host with its own simulator and folders.
        const std::string key = ChaveDe(numero++, f.Modelo);
        const std::string original = Nota(f, key);

        TNFeHost sincrono;
        const std::string assinada = sincrono.NFe.AssinarNota(original);
        EXPECT_EQ(ObterNotaID(original), key);
        EXPECT_EQ(ObterNotaID(assinada), key);
        // The added root puts NFe one level down, as it is in the nfeProc that is checked later
        // with the same path.
        EXPECT_TRUE(Verifica(sincrono, "<lote>" + assinada + "</lote>")) << assinada;
        EXPECT_EQ(RaisedBy([&] { sincrono.NFe.ValidarLoteParaEnvio("1", assinada); }).Message, "");
        if (f.Modelo == 65) {
            // After infNFe, before the Signature, its content as given.
            EXPECT_LT(assinada.find("</infNFe><infNFeSupl>"), assinada.find("<Signature"));
            EXPECT_NE(assinada.find("</infNFeSupl><Signature"), std::string::npos) << assinada;
            // The group is expected in its compact form even for the indented note, so signing has
            // dropped the blanks between the elements but kept the text.
            EXPECT_NE(assinada.find(Supl(key)), std::string::npos) << assinada;
        }
        EXPECT_EQ(DoSupl(assinada, "qrCode"), DoSupl(original, "qrCode"));
        EXPECT_EQ(DoSupl(assinada, "urlChave"), DoSupl(original, "urlChave"));

        const std::string resposta = sincrono.NFe.EnviarNFSincrono("7", assinada, false);
        // The cStat is read inside infProt, since the status of the note is what counts here and
        // not that of the batch around it.
        EXPECT_EQ(GetValueTagFilho("infProt", "cStat", resposta), "100") << resposta;
        EXPECT_EQ(sincrono.Files("Log/"),
                  (std::vector<std::string>{key + "-env-sinc-lot.xml", key + "-env-sinc-ret.xml"}));
        ChecarDestinatario(sincrono, f, key);

        TNFeHost lote;
        // The original is signed again in the second host, so nothing is carried over from the
        // synchronous road.
        const std::string envio = lote.NFe.EnviarNF("1", lote.NFe.AssinarNota(original), false);
        const std::string recibo = ObterNumRecibo(envio);
        // Without a proper receipt the query below would be pointless, so the test stops and shows
        // the answer received.
        ASSERT_EQ(recibo.size(), 15u) << envio;
        const std::string consulta = lote.NFe.ConsultarRecibo(recibo);
        EXPECT_EQ(GetValueTagFilho("infProt", "cStat", consulta), "100") << consulta;
        ChecarDestinatario(lote, f, key);
    }
}

TEST(ForeignNotes, ANoteWithoutAReadableKeyIsRefusedBeforeAnythingIsSent) {
    TNFeHost host;
    const std::string assinada = host.NFe.AssinarNota(BuildNFe(NFeKey(60), 1, false));
    // The Id is still there, but not as an attribute of infNFe that can be read.
    const std::string ruim = StringReplace(assinada, "<infNFe Id=\"NFe", "<infNFe Id=NFe\"", 0);
    // Both roads must refuse with the same class and text, and the message counts the notes of a
    // batch from 1.
    for (const bool sinc : {true, false}) {
        SCOPED_TRACE(sinc ? "synchronous" : "batch");
        const TRaised r = RaisedBy([&] {
            sinc ? host.NFe.EnviarNFSincrono("8", ruim, false) : host.NFe.EnviarNF("8", ruim, false);
        });
        EXPECT_EQ(r.ClassName, "EzebNFeCheckParams");
        EXPECT_EQ(r.Message, "A nota 1 do lote não possui uma chave de acesso legível no Id de infNFe");
    }
    // No request, no log and no recipient file: the key is checked before any of them, as their
    // names depend on it.
    EXPECT_TRUE(host.Sim.Requests(TSefazService::Authorisation).empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
    EXPECT_EQ(host.Files("XmlDestinatario/"), std::vector<std::string>{});
}

TEST(ForeignNotes, ARecipientFileIsValidOnlyWhenItsSignatureVerifies) {
    TNFeHost host;
    const std::string key = NFeKey(70);
    const std::string envio = host.NFe.EnviarNF("1", host.NFe.AssinarNota(BuildNFe(key, 1, false)), false);
    host.NFe.ConsultarRecibo(ObterNumRecibo(envio));
    const std::string proc = host.Read("XmlDestinatario/" + key + "-nfe.xml");
    ASSERT_FALSE(proc.empty());

    // A certificate of another key in place of the signer's.
    const std::string pem = ReadFile(TestPki().File("server.pem"));
    const std::string inicio = "-----BEGIN CERTIFICATE-----";
    const size_t de = pem.find(inicio) + inicio.size();
    // X509Certificate holds the Base64 text without line breaks or PEM borders, so these are cut
    // away. The first END border found must belong to the certificate, so it has to come first in
    // server.pem.
    const std::string outroB64 = ReplaceAll(pem.substr(de, pem.find("-----END") - de), "\n", "");
    const std::string certificado = GetValueTag("X509Certificate", proc);
    const std::string valor = GetValueTag("SignatureValue", proc);
    std::string valorTrocado = valor;
    // The character is swapped for another letter of the Base64 alphabet and is sure to differ, so
    // the value still decodes but no longer fits the note.
    valorTrocado[10] = valorTrocado[10] == 'A' ? 'B' : 'A';
    struct TCaso {
        const char* Nome;
        std::string Arquivo;
        bool Valido;
    };
    // Each altered file changes one link only: the signed content, the signature value or the
    // certificate that is meant to verify it.
    const TCaso casos[] = {
        {"authorised nfeProc", proc, true},
        {"vNF changed after signing", StringReplace(proc, "<vNF>10.00</vNF>", "<vNF>1.00</vNF>", 0), false},
        {"a byte of SignatureValue changed", StringReplace(proc, valor, valorTrocado, 0), false},
        {"certificate of another key", StringReplace(proc, certificado, outroB64, 0), false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // A replacement that finds nothing returns the text unchanged, and the case would then
        // test the valid file. Altered files must therefore differ from proc, and the valid one
        // must not be empty.
        ASSERT_NE(c.Arquivo, c.Valido ? "" : proc);
        TStringList erros;
        EXPECT_EQ(host.NFe.ValidarArquivoXmlDestinatario(c.Arquivo, &erros), c.Valido) << erros.Text();
        if (!c.Valido) {
            // Exactly one error is wanted, and the check also guards the access to the first entry
            // below.
            ASSERT_EQ(erros.Count(), 1) << erros.Text();
            EXPECT_TRUE(StartsStr("A assinatura da nota não confere: Signature 1 does not verify", erros[0]))
                << erros[0];
        }
        // The same verdict as the xmlsec1 command's.
        EXPECT_EQ(sefaz::VerifySignatures(c.Arquivo, {sefaz::SignaturePath("NFe")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{c.Valido});
    }
}

}  // namespace
}  // namespace zeb::test
