// The event XML helpers, the log readers and the procEventoNFe recipient builder, on lots of
// correction letters signed with the test PKI and answers shaped as the tax authority's.
#include <gtest/gtest.h>

#include <functional>

#include "core/zebNFeTemplates.h"
#include "core/zebNFeUtils.h"
#include "events/zebEventosXML.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorServer.h"
#include "tests/binding/BindingFakeServerTest.h"
#include "tests/core/NFeUtilsTest.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"
#include "tests/support/zebTestSchemas.h"

namespace zeb::test {
namespace {

using U = TzebEventosXMLUtils;
using L = TzebEventosXMLLogs;

// Events and answers here share this one note key, so they can be told apart by sequence number
// but not by key.
const std::string kChave = NFeKey(71);

// nSeqEvento of the answer inside a recipient document.
std::string SeqDaResposta(const std::string& doc) {
    // The event itself also carries an nSeqEvento and stands before the answer, so the search
    // starts at retEvento. Without the cut the event's own number would be returned and a wrong
    // pairing would go unnoticed. A document with no answer gives an empty text.
    const size_t ret = doc.find("<retEvento");
    return ret == std::string::npos ? "" : TzebEventosXMLUtils::GetValueTag("nSeqEvento", doc.substr(ret));
}

// The fixed zero gives the two-digit ending only for sequences 1 to 9, which is where it agrees
// with the Id made by InfEventoCCe.
std::string IdCCe(int nSeq) { return "ID110110" + kChave + "0" + std::to_string(nSeq); }

const std::string& DoisEventos() {
    // Signed once, on the first call, and then shared. Later calls return the same text, so tests
    // can compare a log read from disk with it character by character.
    static const std::string lote =
        EnvEvento({AssinarEvento(InfEventoCCe(kChave, 1, "Primeira correcao do endereco")),
                   AssinarEvento(InfEventoCCe(kChave, 2, "Segunda correcao do endereco"))});
    return lote;
}

// Each lot read by index gives its own events, whichever lot was read just before.
std::string LotesAlternados() {
    // A second lot with a single event of sequence 3, so that both its count and its Id differ
    // from those of the two-event lot.
    const std::string um = EnvEvento({AssinarEvento(InfEventoCCe(kChave, 3, "Terceira correcao do endereco"))});
    // The result is expected to be 21ca2: two events, then one, then event 3 from the small lot,
    // event 1 from the large one, and two again. A result kept from the previously read lot would
    // change one of these characters or put a question mark in its place.
    std::string lidos = std::to_string(U::ObterNumEventos(DoisEventos()));
    lidos += std::to_string(U::ObterNumEventos(um));
    lidos += ContainsStr(U::ObterEvento(0, um), IdCCe(3)) ? "c" : "?";
    lidos += ContainsStr(U::ObterEvento(0, DoisEventos()), IdCCe(1)) ? "a" : "?";
    // The added space makes a different text with the same events, so the count has to come out as
    // 2 for it as well.
    lidos += std::to_string(U::ObterNumEventos(DoisEventos() + " "));
    return lidos;
}

// The table fixes the exact limits of the helpers. GetValueTag matches the bare tag, so one with
// an attribute gives an empty text, as does a closing tag that stands before the opening one. In
// SeguePadrao # takes a digit, & a lowercase and @ an uppercase letter, other characters stand for
// themselves, and the lengths must agree: a 19-character pattern refuses the same time with an
// offset.
TEST(EventosXMLUtils, HelpersOnTextAndLots) {
    const std::string soap =
        "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
        RetEnvEvento({{kChave}}) + "</nfeResultMsg></env:Body></env:Envelope>";
    const std::string corpo = U::Eventos_DesenveloparSOAP(soap);
    // Results are held as text, so counts and true or false share one table; a bool becomes 1 or 0
    // through std::to_string. The calls run while the table is being built, so an exception in one
    // row ends the test before any row is compared.
    struct TCaso {
        const char* Nome;
        std::string Obtido, Esperado;
    } const casos[] = {
        {"count", std::to_string(U::ObterNumEventos(DoisEventos())), "2"},
        {"index past the count", U::ObterEvento(2, DoisEventos()), ""},
        {"second event by index", std::to_string(StartsStr("<infEvento", U::ObterEvento(1, DoisEventos())) &&
                                                 ContainsStr(U::ObterEvento(1, DoisEventos()), IdCCe(2))),
         "1"},
        {"lots read one after the other", LotesAlternados(), "21ca2"},
        {"tag with attribute", U::GetValueTag("cStat", "<cStat a=\"1\">135</cStat>"), ""},
        {"plain tag", U::GetValueTag("cStat", "<x><cStat>135</cStat></x>"), "135"},
        {"end before start", U::GetValueTag("cStat", "</cStat><cStat>1"), ""},
        {"child tag", U::GetValueTagFilho("infEvento", "cStat", RetEvento({kChave})), "135"},
        {"pattern, 19 characters", std::to_string(U::SeguePadrao("2024-01-31T10:00:00", "####-##-##T##:##:##")), "1"},
        {"pattern, with offset",
         std::to_string(U::SeguePadrao("2024-01-31T10:00:00-03:00", "####-##-##T##:##:##")), "0"},
        {"pattern, letters", std::to_string(U::SeguePadrao("aZ-ç", "&@-ç") && !U::SeguePadrao("Az", "&@")), "1"},
        {"pattern, two empty texts", std::to_string(U::SeguePadrao("", "")), "1"},
        {"unwrap non-SOAP", U::Eventos_DesenveloparSOAP("<a><b/></a>"), "<a><b/></a>"},
        {"unwrap non-XML", U::Eventos_DesenveloparSOAP("Service Unavailable"), "Service Unavailable"},
        {"unwrap SOAP 1.2", std::to_string(StartsStr("<nfeResultMsg", corpo)), "1"},
        {"unwrapped body parses alone", U::GetValueTag("cStat", U::RemoveHeaderXml(corpo)), "128"},
        {"header removed", U::RemoveHeaderXml("<?xml version=\"1.0\"?><a>1</a>"), "<a>1</a>"},
        {"CDATA", U::ExtractEscapedContent("<r><![CDATA[<a>&amp;</a>]]></r>"), "<a>&amp;</a>"},
        {"escaped document", U::ExtractEscapedContent("<r>&lt;a&gt;x &amp;amp; y&lt;/a&gt;</r>"), "<a>x &amp; y</a>"},
        {"plain text", U::ExtractEscapedContent("texto simples"), "texto simples"},
        {"escape order", U::EscapeXml("a&<>\"'"), "a&amp;&lt;&gt;&quot;&apos;"},
        {"unescape order", U::UnEscapeXml("&amp;lt; &quot;&apos;&gt;"), "&lt; \"'>"},
        {"signed", std::to_string(U::IsSignedXml(DoisEventos())), "1"},
        {"unsigned", std::to_string(U::IsSignedXml(InfEventoCCe(kChave, 1, "Correcao qualquer"))), "0"},
        {"note Id", L::getIDNotaXPath(BuildNFe(kChave), false), kChave},
    };
    for (const TCaso& c : casos) EXPECT_EQ(c.Obtido, c.Esperado) << c.Nome;
}

TEST(EventosXMLLogs, LogsByNamePathOrContent) {
    // Must stay alive to the end of the test, because the last check reads the exception log under
    // LogDir().
    TBaseDirIsLogDir logs;
    TTempDir dir("evlogs");
    // The file starts with a UTF-8 byte order mark, and LoadLog is expected to return the lot
    // without it.
    WriteFile(dir / "1-env-lot.xml", "\xEF\xBB\xBF" + DoisEventos());
    WriteFile(dir / "1-rec.xml", RetEnvEvento({{kChave}}));
    WriteFile(dir / "modelo.xml", "<a>Correção</a>");
    EXPECT_EQ(L::LoadLog("1-env-lot.xml", dir.Path()), DoisEventos());
    // There is no folder sub here: the log is still found, by its file name within the given
    // folder.
    EXPECT_EQ(L::LoadLog("sub/1-env-lot.xml", dir.Path()), DoisEventos());
    // A bare name that matches no file comes back unchanged, since the argument may also be the
    // log's content. A caller can't take a non-empty result as proof that a file was read.
    EXPECT_EQ(L::LoadLog("2-env-lot.xml", dir.Path()), "2-env-lot.xml");
    // A full path is read as it stands, even when the folder argument doesn't exist.
    EXPECT_EQ(L::LoadLog(dir / "1-rec.xml", "/nenhuma"), RetEnvEvento({{kChave}}));
    // Loading a template also strips the accents from its text.
    EXPECT_EQ(U::LoadTemplate(dir / "modelo.xml"), "<a>Correcao</a>");
    EXPECT_TRUE(StartsStr("<evento", L::AchaEventosAssinadaLogEnvio("1-env-lot.xml", dir.Path())));
    // Here the lot itself is passed in place of a file name, so the folder isn't needed.
    EXPECT_TRUE(ContainsStr(L::AchaEventosAssinadaLogEnvio(DoisEventos(), "/nenhuma"), IdCCe(1)));
    EXPECT_TRUE(StartsStr("<retEnvEvento", L::AchaInfChaveLogConsRec(kChave, "1-rec.xml", dir.Path())));
    EXPECT_EQ(L::AchaInfChaveLogConsRec(NFeKey(5), "1-rec.xml", dir.Path()), "");
    TStringList chaves;
    L::ListaChavesLogEnv("1-env-lot.xml", &chaves, dir.Path());
    // One entry for each event, in order and without removing duplicates: two events of the same
    // note give its key twice.
    EXPECT_EQ(chaves.Items(), (std::vector<std::string>{kChave, kChave}));
    // A missing full path raises, unlike the missing bare name above, which LoadLog returns as
    // text; ListaChavesLogEnv raises for a bare name too. The messages built with c_str() point
    // into temporaries that live until this whole call ends, so the list must not be moved into a
    // variable of its own.
    ExpectRaises({
        {[&] { L::LoadLog(dir / "nao-existe.xml", dir.Path()); }, "EzebEventoLogNotFoundException",
         ("Arquivo de Log " + dir / "nao-existe.xml" + " não existe.").c_str()},
        {[&] { U::LoadTemplate(dir / "falta.xml"); }, "EzebTemplateNotFoundException",
         ("Arquivo de template não encontrado: " + dir / "falta.xml").c_str()},
        {[&] { L::ListaChavesLogEnv("1-env-lot.xml", nullptr, dir.Path()); }, "EzebEventoCheckParams",
         "Lista não foi instanciada."},
        {[&] { L::ListaChavesLogEnv("3-env-lot.xml", &chaves, dir.Path()); }, "EzebEventoFileNotFoundException",
         "Arquivo de Log:  3-env-lot.xml não encontrado."},
    });
    // Their lines went to the exception log of the base directory.
    EXPECT_TRUE(ContainsStr(ReadFile(LogDir() + "nfeeventos_exception.log"), "EzebEventoLogNotFoundException"));
}

// A builder over a log folder holding the two-event send log and an answer.
class EventosXmlDestinatarioTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may overwrite the send log without affecting the next one.
    void SetUp() override { WriteFile(dir / "1-env-lot.xml", DoisEventos()); }
    // Each call uses a new builder, so no setting carries over from the previous document. The
    // send log is given by file name and the answer as content, which covers both ways of passing
    // a log. An empty arquivo leaves the document unsaved.
    std::string Gerar(const std::string& resposta, const std::string& id, const std::string& arquivo) {
        TzebEventosXmlDestinatario b;
        b.SetTemplate(TzebNFeTemplates::LoadTemplate(vm60, "SP", "eventoxml_dest.xml", nullptr));
        b.SetIdEvento(id);
        b.SetDiretorioLog(dir.Path());
        b.SetLogEnvio("1-env-lot.xml");
        b.SetLogConsRec(resposta);
        b.SetSalvarComo(arquivo.empty() ? "" : dir / arquivo);
        b.SetOnGenerateXMLDestinatario([this](const std::string& f, const std::string&) { Gerados.push_back(f); });
        return b.GerarXmlDestinatario();
    }
    bool Verifica(const std::string& doc) {
        // Comparing with a list of exactly one true also fails when no signature is found or when
        // there is more than one.
        return sefaz::VerifySignatures(doc, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"), dir.Path()) ==
               std::vector<bool>{true};
    }

    TBaseDirIsLogDir logs;
    TTempDir dir{"evdest"};
    std::vector<std::string> Gerados;
};

TEST_F(EventosXmlDestinatarioTest, EachEventIsFiledWithItsOwnAnswer) {
    for (bool invertida : {false, true}) {
        SCOPED_TRACE(invertida);
        std::vector<TRetEvento> rets{{kChave, "110110", "1"}, {kChave, "110110", "2"}};
        // With the answers swapped, pairing by position would file event 1 with the answer of
        // sequence 2. Only matching by content passes in both orders.
        if (invertida) std::swap(rets[0], rets[1]);
        for (int seq : {1, 2}) {
            const std::string nome = "cce" + std::to_string(seq) + ".xml";
            // The Id is passed without its leading ID, as 110110, the key and 01, while the
            // document is checked for the full form.
            const std::string doc = Gerar(RetEnvEvento(rets), IdCCe(seq).substr(2), nome);
            EXPECT_EQ(SchemaCheck(doc, "procCCeNFe_v1.00.xsd"), "") << doc;
            EXPECT_TRUE(Verifica(doc));
            EXPECT_TRUE(ContainsStr(doc, "Id=\"" + IdCCe(seq) + "\""));
            EXPECT_EQ(SeqDaResposta(doc), std::to_string(seq));
            const std::string arquivo = ReadFile(dir / nome);
            // The saved file is the returned text plus one line end, and it has no byte order
            // mark.
            EXPECT_EQ(arquivo, doc + "\r\n");
            EXPECT_FALSE(StartsStr("\xEF\xBB\xBF", arquivo));
        }
    }
    // Two answer orders times two events make four saves, although the second round reuses the
    // file names of the first.
    EXPECT_EQ(Gerados.size(), 4u);
}

TEST_F(EventosXmlDestinatarioTest, MissingPiecesOfTheLogs) {
    // No retEvento: the event alone; no match: the first of each; nothing to save.
    const std::string sozinho = Gerar(RetEnvEvento({}), IdCCe(2), "");
    EXPECT_TRUE(ContainsStr(sozinho, IdCCe(2)));
    EXPECT_EQ(sozinho.find("<retEvento"), std::string::npos);
    // With no answer the event is closed directly by the outer element, with nothing left between
    // them.
    EXPECT_TRUE(EndsStr("</Signature></evento></procEventoNFe>", sozinho)) << sozinho;
    // The Id matches no event, so the first one, sequence 1, is taken together with the first
    // answer, which has sequence 2. The fallback therefore joins an event and an answer that don't
    // belong together, and callers have to pass the right Id to avoid it.
    const std::string primeiro = Gerar(RetEnvEvento({{kChave, "110110", "2"}}), "outro", "");
    EXPECT_TRUE(ContainsStr(primeiro, IdCCe(1)));
    EXPECT_EQ(SeqDaResposta(primeiro), "2");
    // Neither document had a file name, so the event for a generated file must not have fired.
    EXPECT_TRUE(Gerados.empty());
    // The send log now holds no event at all, so even the fallback to the first one finds nothing
    // and the builder raises.
    WriteFile(dir / "1-env-lot.xml", RetEnvEvento({}));
    ExpectRaises({{[&] { Gerar(RetEnvEvento({}), "X1", "x.xml"); }, "EzebEventoXmlDestinatario",
                   "Evento Id: X1 não encontrada no Log : 1-env-lot.xml "}});
    EXPECT_FALSE(FileExists(dir / "x.xml"));
}

// A utility object that, unlike the string list, creates the target's folder.
class TGovUtilsCriaPasta : public velkor::TVelkorGovUtils {
public:
    // Creating the folder first lets the inherited method succeed where it would otherwise fail on
    // the missing path.
    void SaveToFileUtf8(WStr aContent, WStr aFilename) override {
        ++Chamadas;
        ForceDirectories(ExtractFilePath(aFilename));
        velkor::TVelkorGovUtils::SaveToFileUtf8(aContent, aFilename);
    }
    // Static because the object is made by the registered factory, and the test has no other hold
    // on it.
    static inline int Chamadas = 0;
};

TEST_F(EventosXmlDestinatarioTest, TheServerWritesWhatTheStringListCannot) {
    TzebEventosXmlDestinatario b;
    int disparos = 0;
    b.SetOnGenerateXMLDestinatario([&](const std::string&, const std::string& xml) {
        ++disparos;
        EXPECT_EQ(xml, "<a/>");
    });
    // Neither nova nor pasta exists yet, which is what makes the plain save fail.
    b.SetSalvarComo(dir / "nova/pasta/a.xml");
    // The real server fails as the string list does: the first failure is raised, nothing fires.
    const TRaised r = RaisedBy([&] { b.SalvarEmArquivo("<a/>"); });
    EXPECT_EQ(r.ClassName, "Exception");
    EXPECT_TRUE(ContainsStr(r.Message, "nova/pasta/a.xml")) << r.Message;
    EXPECT_EQ(disparos, 0);
    {
        // Replaces the registered utility class for this block only; the first call above had to
        // run before it, with the real one.
        TScopedClass servidor(CLASS_zebGovUtils, [] { return std::make_shared<TGovUtilsCriaPasta>(); });
        b.SalvarEmArquivo("<a/>");
    }
    // One call in total: the replacement was reached once, after the string list had failed.
    EXPECT_EQ(TGovUtilsCriaPasta::Chamadas, 1);
    EXPECT_EQ(disparos, 1);
    // Written by the utility object, the file has no added line end, unlike one saved through the
    // string list.
    EXPECT_EQ(ReadFile(dir / "nova/pasta/a.xml"), "<a/>");
}

// ---- template files of the older manual versions ---------------------------------------

const std::vector<std::string> kArquivosEvento = {
    "assinarEvento.xml", "evento_enviocancelar.xml", "evento_envio.xml", "envio_manifestacaodestinatario.xml",
    "evento_cancelar.xml", "evento_manifestacaodestinatariocnpj.xml", "evento_manifestacaodestinatariocpf.xml",
    "evento_pedidoprorrogacao.xml", "evento_cancelarpedidoprorrogacao.xml", "evento_envioatorinteressado.xml",
    "evento_enviocomprovanteentrega.xml", "evento_cancelacomprovanteentrega.xml", "evento_epec.xml",
    "eventoxml_dest.xml", "manxmlevento_dest.xml", "consulta_nfdestinadas.xml", "consulta_distribuicaodfe.xml"};
// These are checked for existence only, while the names in kArquivosEvento are also compared with
// the built-in texts. A new template goes into the list that fits.
const std::vector<std::string> kOutrosArquivos = {"envio.soap",         "envioxml_dest.xml",
                                                  "evento_downloadNFe.xml", "resposta_eventoDownloadNFe.xml",
                                                  "consulta_dest.soap", "consulta_dfe.soap",
                                                  "evento_downloadNFe.soap"};

std::string Templates() { return SourceDir() + "templates/"; }

TEST(EventosTemplateFiles, EveryStateFolderOfTheOlderVersionsHoldsTheSet) {
    const TStringList& ufs = ListaCodigosUF();
    for (const char* versao : {"vm30", "vm40", "vm50"})
        for (int i = 0; i < ufs.Count(); ++i) {
            const std::string pasta = Templates() + versao + "/" + ufs.Names(i) + "/";
            for (const auto* lista : {&kArquivosEvento, &kOutrosArquivos})
                for (const std::string& n : *lista) EXPECT_TRUE(FileExists(pasta + n)) << pasta + n;
            // The AN folder is excused from this one file; every other folder needs it. The cce
            // files below have no version level in their path, so they are looked up again in each
            // round of the version loop.
            EXPECT_TRUE(FileExists(pasta + "pedido_consultanf.xml") || ufs.Names(i) == "AN") << pasta;
            for (const char* n : {"eventoCCe.xml", "envioCCe.xml"})
                EXPECT_TRUE(FileExists(Templates() + "cce/" + ufs.Names(i) + "/" + n)) << n;
        }
}

// Formats a template with as many sample values as it has placeholders.
std::string Preencher(const std::string& t) {
    // Each pass has to replace just the first placeholder, so that the values are numbered in
    // order: "%s-%d-%s" becomes "v1-1-v2". The inserted values hold no placeholder themselves, so
    // both loops end. A %s that turned into %d in one of two texts shows up as a difference.
    std::string s = t;
    for (int i = 1; ContainsStr(s, "%s"); ++i) s = StringReplace(s, "%s", "v" + std::to_string(i), {});
    for (int i = 1; ContainsStr(s, "%d"); ++i) s = StringReplace(s, "%d", std::to_string(i), {});
    return s;
}

TEST(EventosTemplateFiles, TheFilesFollowTheBuiltInTexts) {
    // The built-in side is asked for layout vm50a, while the files come from the vm50 folder; the
    // two must give the same text.
    auto embutido = [](const std::string& nome) {
        return TzebNFeTemplates::LoadTemplate(vm50a, "SP", nome, nullptr);
    };
    for (const std::string& n : kArquivosEvento)
        EXPECT_EQ(Preencher(U::LoadTemplate(Templates() + "vm50/SP/" + n)), Preencher(embutido(n))) << n;
    for (const char* n : {"eventoCCe.xml", "envioCCe.xml"})
        EXPECT_EQ(Preencher(U::LoadTemplate(Templates() + "cce/SP/" + n)), Preencher(embutido(n))) << n;
    // Events are version 1.00 in every layout; the envelope carries the state code.
    EXPECT_TRUE(ContainsStr(U::LoadTemplate(Templates() + "vm30/RS/envio.soap"),
                            "<nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento\"><cUF>%s</cUF>"
                            "<versaoDados>1.00</versaoDados>"));

    // The download request: tpAmb, the issuer, the keys, in the schema's order.
    const std::string download = Format(U::LoadTemplate(Templates() + "vm40/SP/evento_downloadNFe.xml"),
                                        {"2", "11222333000181", Tag("chNFe", kChave)});
    EXPECT_EQ(SchemaCheck(download, "downloadNFe_v1.00.xsd"), "") << download;

    // The correction-letter and cancellation lots of a vm50 state, signed, are what the
    // tax authority accepts.
    const std::string pasta = Templates() + "vm50/SP/";
    // The wrapper comes from the file too, so the signed events below test the template files and
    // not the built-in texts.
    const std::string assinar = U::LoadTemplate(pasta + "assinarEvento.xml");
    const std::string cce = AssinarEvento(
        InfEventoCCe(kChave, 1, "Correcao do endereco", U::LoadTemplate(Templates() + "cce/SP/eventoCCe.xml")), assinar);
    // The lot number goes in before the signed event; the signature has to survive being placed
    // inside the lot.
    const std::string loteCCe = Format(U::LoadTemplate(Templates() + "cce/SP/envioCCe.xml"), {"7", cce});
    EXPECT_EQ(SchemaCheck(loteCCe, "envCCe_v1.00.xsd"), "") << loteCCe;
    // The Id repeats the event type, the key and the sequence, so it must agree with the separate
    // values 110111, kChave and 1 in the list below. AssinarEvento also reads it back from the
    // filled text to know what to sign.
    const std::string id = "ID110111" + kChave + "01";
    const std::string canc = AssinarEvento(
        Format(U::LoadTemplate(pasta + "evento_cancelar.xml"),
               {id, "35", "2", "11222333000181", kChave, "2024-01-15T11:00:00-03:00", "110111", "1",
                "135240000000001", "Cancelamento por erro de digitacao"}),
        assinar);
    // The cancellation has its own lot template and is checked against its own schema, not the
    // correction letter's.
    const std::string loteCanc = Format(U::LoadTemplate(pasta + "evento_enviocancelar.xml"), {"8", canc});
    EXPECT_EQ(SchemaCheck(loteCanc, "envEventoCancNFe_v1.00.xsd"), "") << loteCanc;
}

}  // namespace
}  // namespace zeb::test
