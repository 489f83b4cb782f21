// The nfeProc builder against recorded logs: a send log with its index files and the
// receipt-query answer that the tax authority gave for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/zebNFe.h"
#include "core/zebNFeTemplates.h"
#include "core/zebNFeXmlDestinatario.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeUtilsTest.h"
#include "tests/support/NFeFixtures.h"
#include "tests/support/zebTestSchemas.h"

namespace zeb::test {
namespace {

// The namespace is spelled out because the expectations compare raw text: the first test looks for
// this exact declaration inside the written protNFe start tag.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kDigest = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";  // that of the fixture's notes
const std::string kRecibo = "351000000000042";

// The value goes in verbatim, without escaping, so callers must pass text that is already valid
// XML content.
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The element carries no namespace declaration of its own and takes it from the root that
// RetConsReci puts around it. The protocol number ends in the status: cStat "100" gives nProt
// "135240000000100". With the default digest the protocol agrees with the fixture's notes, so a
// test passes another digVal just to provoke a mismatch. The reason comes after chNFe, which lets
// a test quote a second key there behind the real one.
std::string Prot(const std::string& key, const std::string& cStat, const std::string& digVal = kDigest,
                 const std::string& xMotivo = "Processado") {
    return "<protNFe versao=\"4.00\"><infProt>" + Tag("tpAmb", "2") + Tag("verAplic", "SP_NFE_PL009_V4") +
           Tag("chNFe", key) + Tag("dhRecbto", "2024-01-15T10:00:05-03:00") + Tag("nProt", "135240000000" + cStat) +
           Tag("digVal", digVal) + Tag("cStat", cStat) + Tag("xMotivo", xMotivo) + "</infProt></protNFe>";
}

// The answer has a cStat of its own, "104" for the lot, ahead of those of the protocols. Code that
// took the first cStat of the whole text would read 104 for each note, so the status has to be
// read from inside the matching protNFe.
std::string RetConsReci(const std::string& prots) {
    return "<retConsReciNFe xmlns=\"" + kNs + "\" versao=\"4.00\">" + Tag("tpAmb", "2") +
           Tag("verAplic", "SP_NFE_PL009_V4") + Tag("nRec", kRecibo) + Tag("cStat", "104") +
           Tag("xMotivo", "Lote processado") + Tag("cUF", "35") + Tag("dhRecbto", "2024-01-15T10:00:05-03:00") +
           prots + "</retConsReciNFe>";
}

// A log folder with the send log "1-env-lot.xml" of the notes, a recipient folder with the
// index files of the receipt and of each note, and a builder on both.
class NFeXmlDestinatarioTest : public ::testing::Test {
protected:
    // Lays out what a run starts from: the receipt number leads to an index file, that file names
    // the send log, and the log holds the notes. It may be called again in a loop over cases; it
    // overwrites the files it writes but removes nothing, so output of an earlier pass stays in
    // Dest. A note's index file is named by the Id read from its text, so notes passed here need
    // one.
    void Enviar(const std::vector<std::string>& notes) {
        ForceDirectories(Log);
        ForceDirectories(Dest);
        SaveStringToFile(Log + "1-env-lot.xml", BuildEnviNFe(notes));
        Indice(kRecibo, "1-env-lot.xml");
        for (const std::string& n : notes) Indice(ObterNotaID(n), "1-env-lot.xml");
    }
    // The file name is the bare number, without an extension, and the content is one "env-lot="
    // entry. Neither argument is checked, which lets a test plant an index that names a path.
    void Indice(const std::string& numero, const std::string& log) { SaveStringToFile(Dest + numero, "env-lot=" + log); }
    // Writes to the same path that Builder() hands to SetLogConsRec, so a second call replaces the
    // answer for the next run.
    void Responder(const std::string& answer) { SaveStringToFile(Log + kRecibo + "-pro-rec.xml", answer); }
    // Configures the one builder of the fixture and returns a reference to it, not a new object.
    // Settings made on that reference, such as the key, the target name or the switch for saving
    // to disk, are not reset by a later call here.
    TzebNFeXmlDestinatario& Builder() {
        b.SetTemplate(TzebNFeTemplates::LoadTemplate(vm60, "SP", "envioxml_dest.xml", nullptr));
        b.SetDiretorioXmlDestinatario(Dest);
        b.SetDiretorioLog(Log);
        b.SetLogConsRec(Log + kRecibo + "-pro-rec.xml");
        // The event passes a path; just the file name is kept, so expectations need not repeat the
        // temporary folder.
        b.OnXmlDestinatario = [this](const std::string& f) { Anunciados.push_back(ExtractFileName(f)); };
        return b;
    }
    // Lists index files and results alike, since both live in Dest. Tests compare it with sorted
    // vectors.
    std::vector<std::string> Arquivos() const { return ListDirectory(Dest, "*"); }

    TBaseDirIsLogDir logs;
    TTempDir dir{"nfedest"};
    // Both paths end in a slash because file names are appended by plain concatenation. They are
    // built from dir, so they must stay declared after it: members are initialised in declaration
    // order.
    std::string Log = dir / "Log/", Dest = dir / "Dest/";
    TzebNFeXmlDestinatario b;
    // Keeps the names in the order of the events and grows over successive runs, so a test that
    // runs the builder more than once clears it in between.
    std::vector<std::string> Anunciados;
};

TEST_F(NFeXmlDestinatarioTest, EachStatusOfAReceiptGivesItsFile) {
    struct TNota {
        const char* CStat;
        // The suffix also decides which list the key joins. With "" the name stays the bare key,
        // which is exactly the name of the note's index file, the one expected to survive.
        const char* Sufixo;  // "" when no recipient file is made
    } const notas[] = {{"100", "-nfe.xml"}, {"150", "-nfe.xml"}, {"110", "-den.xml"},
                       {"301", "-den.xml"}, {"302", "-den.xml"}, {"539", ""}};
    std::vector<std::string> enviadas, esperados, restantes;
    std::string prots;
    // The table follows the order in which statuses are announced, so esperados built here serves
    // both as the list of files and as their expected sequence. A new row must keep that order,
    // and the literal 6 must follow the table's length.
    for (int i = 0; i < 6; ++i) {
        const std::string key = NFeKey(i + 1);
        enviadas.push_back(BuildNFe(key));
        prots += Prot(key, notas[i].CStat);
        (*notas[i].Sufixo ? esperados : restantes).push_back(key + notas[i].Sufixo);
    }
    Enviar(enviadas);
    Responder(RetConsReci(prots));

    // A run by receipt that writes its files returns an empty string; the documents are read back
    // from Dest.
    EXPECT_EQ(Builder().GerarXmlDestinatario(kRecibo, ""), "");
    EXPECT_EQ(Anunciados, esperados);  // in the order 100, 150, then 110, 301, 302
    // The receipt's index file and those of the delivered notes are gone; the rejected
    // note keeps its own.
    std::vector<std::string> todos = esperados;
    todos.insert(todos.end(), restantes.begin(), restantes.end());
    std::sort(todos.begin(), todos.end());
    EXPECT_EQ(Arquivos(), todos);
    // Stops at 5 because the sixth row, 539, has no recipient file to read.
    for (int i = 0; i < 5; ++i) {
        const std::string key = NFeKey(i + 1);
        const std::string texto = ReadFile(Dest + key + notas[i].Sufixo);
        EXPECT_TRUE(StartsStr("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"", texto)) << texto;
        EXPECT_TRUE(EndsStr("</protNFe></nfeProc>\r\n", texto)) << key;
        EXPECT_EQ(ObterNotaID(texto), key);
        EXPECT_EQ(ObterChaveNota(texto), key);
        // The protocol sits in the template's protNFe without a namespace declaration of its own.
        EXPECT_NE(texto.find("<protNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><infProt><tpAmb>"), std::string::npos);
        // The value is taken from under protNFe, so the file must hold the protocol of this note
        // and not that of a neighbour in the answer.
        EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", texto), notas[i].CStat);
    }
}

// Here the note is asked for by key, and 539 gives an "Erro-" file. In a run by receipt the same
// status gives no file, as the first test shows.
TEST_F(NFeXmlDestinatarioTest, AnUndeliverableNoteGivesAnErroFileWithTheReason) {
    struct TCaso {
        const char* Nome;
        std::string CStat, DigVal, Motivo;
    } const casos[] = {
        {"digest differs", "100", "BBBBBBBBBBBBBBBBBBBBBBBBBBB=",
         "O digVal encontrado no Xml de Envio " + kDigest +
             " difere do digVal de processamento BBBBBBBBBBBBBBBBBBBBBBBBBBB= "},
        {"status not delivered", "539", kDigest, "O xml não está autorizado, cstat de retorno: 539 "},
    };
    const std::string key = NFeKey(7);
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Both cases share one fixture and one key, so names from the first would otherwise count
        // in the second.
        Anunciados.clear();
        Enviar({BuildNFe(key)});
        Responder(RetConsReci(Prot(key, c.CStat, c.DigVal)));
        TzebNFeXmlDestinatario& builder = Builder();
        // The single-note form takes its input from properties: the send log, the key and the
        // target name are set before the call without arguments.
        builder.SetLogEnvio(Log + "1-env-lot.xml");
        builder.SetChaveNFe(key);
        builder.SetSalvarComo(Dest + key + "-nfe.xml");
        // The reasons in the table end in a blank; the builder is expected to return them trimmed,
        // and to write the same trimmed text plus a line end to the file.
        EXPECT_EQ(builder.GerarXmlDestinatario(), Trim(c.Motivo));
        EXPECT_EQ(ReadFile(Dest + "Erro-" + key), Trim(c.Motivo) + "\r\n");
        EXPECT_EQ(Anunciados, std::vector<std::string>{"Erro-" + key});
        EXPECT_FALSE(FileExists(Dest + key + "-nfe.xml"));
    }
}

TEST_F(NFeXmlDestinatarioTest, NoteAndProtocolArePairedByTheirKeyNotByAMention) {
    // The first note quotes the second's key in its additional data, and the first
    // protocol quotes it in its reason: each key still gets its own note and protocol.
    const std::string x = NFeKey(1), y = NFeKey(2);
    std::string notaX = BuildNFe(x);
    // The quoted key goes inside the first note, ahead of the second note in the log. A plain text
    // search for y would therefore stop in x's note.
    notaX.insert(notaX.find("</infNFe>"), "<infAdic><infCpl>Devolucao da NF-e " + y + "</infCpl></infAdic>");
    Enviar({notaX, BuildNFe(y)});
    Responder(RetConsReci(Prot(x, "302", kDigest, "Uso Denegado; ver NF-e " + y) + Prot(y, "100")));

    Builder().GerarXmlDestinatario(kRecibo, "");
    // The two statuses differ on purpose: 302 makes a "-den.xml" and 100 a "-nfe.xml", so swapped
    // protocols would already show in the names.
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{x + "-den.xml", y + "-nfe.xml"}));
    const std::string den = ReadFile(Dest + x + "-den.xml"), nfe = ReadFile(Dest + y + "-nfe.xml");
    EXPECT_EQ(ObterNotaID(den), x);
    EXPECT_EQ(ObterChaveNota(den), x);
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", den), "302");
    EXPECT_EQ(ObterNotaID(nfe), y);
    // The additional data exists in x's note alone, so its absence proves that y's file was not
    // built around the wrong note.
    EXPECT_EQ(nfe.find("<infAdic>"), std::string::npos);
    EXPECT_EQ(ObterChaveNota(nfe), y);
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", nfe), "100");
}

TEST_F(NFeXmlDestinatarioTest, WithoutLogsOnDiskNothingIsWrittenOrDeleted) {
    const std::string key = NFeKey(3);
    Enviar({BuildNFe(key)});
    Responder(RetConsReci(Prot(key, "100")));
    // Taken after the setup, so it holds the index files of the receipt and of the note. Equality
    // at the end covers both promises: no file added and no index deleted.
    const std::vector<std::string> antes = Arquivos();
    TzebNFeXmlDestinatario& builder = Builder();
    // Has to come after Builder(), and stays in force because no further Builder() call or setter
    // in this test changes it.
    builder.SetSalvarLogsEmDisco(false);
    builder.GerarXmlDestinatario(kRecibo, "");
    builder.SetChaveNFe(key);
    // A target name is given although saving is off, to show that the switch wins over it.
    builder.SetSalvarComo(Dest + key + "-nfe.xml");
    // With saving off, the finished document comes back as the return value, which is how this
    // test can inspect it.
    const std::string doc = builder.GerarXmlDestinatario();
    EXPECT_EQ(ObterNotaID(doc), key);
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", doc), "100");
    EXPECT_EQ(Arquivos(), antes);
    EXPECT_TRUE(Anunciados.empty());
}

TEST_F(NFeXmlDestinatarioTest, NamesFromOutsideCannotReachOutsideTheFolders) {
    const std::string key = NFeKey(4);
    // A send log outside the log folder, which a path in an index file would reach.
    const std::string fora = dir / "fora-env-lot.xml";
    struct TCaso {
        const char* Nome;
        // In the last case the prefix "../../../" has 9 characters and replaces the first 9 of the
        // key, so the length is that of a real key. A check of length alone would let it through;
        // the content has to be looked at as well.
        std::string Numero, Indice, Resposta, Mensagem;
    } const casos[] = {
        {"receipt with a path", "../../x", "1-env-lot.xml", RetConsReci(Prot(key, "100")),
         "O Número informado: ../../x não se refere nem a um Recibo e nem a uma Chave de NFe"},
        {"receipt with a letter", "35100000000004A", "1-env-lot.xml", RetConsReci(Prot(key, "100")),
         "O Número informado: 35100000000004A não se refere nem a um Recibo e nem a uma Chave de NFe"},
        {"index naming a relative path", kRecibo, "../fora-env-lot.xml", RetConsReci(Prot(key, "100")),
         "O arquivo de índice " + Dest + kRecibo + " não aponta para um log da pasta de logs: ../fora-env-lot.xml"},
        {"index naming an absolute path", kRecibo, fora, RetConsReci(Prot(key, "100")),
         "O arquivo de índice " + Dest + kRecibo + " não aponta para um log da pasta de logs: " + fora},
        {"key with a path in the answer", kRecibo, "1-env-lot.xml",
         RetConsReci(Prot("../../../" + key.substr(9), "100")),
         "Chave de acesso inválida no log de consulta do recibo: ../../../" + key.substr(9)},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        Enviar({BuildNFe(key)});
        // The outside log holds the same valid note, so following the path would succeed. The
        // expected exception can then come just from the refusal of the path, not from a missing
        // or empty file.
        SaveStringToFile(fora, BuildEnviNFe({BuildNFe(key)}));
        // Must follow Enviar, which has just written a good index for the same receipt; this
        // replaces it with the one of the case.
        Indice(kRecibo, c.Indice);
        Responder(c.Resposta);
        // The snapshot is taken after the case's files are in place, so a difference later can
        // come from the run itself.
        const std::vector<std::string> antes = Arquivos();
        const TRaised r = RaisedBy([&] { Builder().GerarXmlDestinatario(c.Numero, ""); });
        EXPECT_EQ(r.ClassName, "EzebNFeXmlDestinatario");
        EXPECT_EQ(r.Message, c.Mensagem);
        EXPECT_EQ(Arquivos(), antes);
        EXPECT_TRUE(FileExists(fora));
        // The parent folder is listed too, because a name with ".." would put or remove a file
        // there rather than in Dest.
        EXPECT_EQ(ListDirectory(dir.Path(), "*"), std::vector<std::string>{"fora-env-lot.xml"});
    }
}

TEST_F(NFeXmlDestinatarioTest, StartTagOfTheNoteIsLeftAsSignedButForBlanks) {
    const std::string key = NFeKey(5);
    std::string nota = BuildNFe(key);
    // The 16 characters replaced are the closing quote of the Id, the blank, versao="4.00" and the
    // ">". The extra attribute lands between the two known ones. A builder that rebuilt the tag
    // from the Id and version would drop it, and with it the text the signature covers. If the
    // fixture's attribute order changed, find would fail and replace would throw.
    nota.replace(nota.find("\" versao=\"4.00\">"), 16, "\" data-x=\"1\" versao=\"4.00\">");
    Enviar({nota});
    Responder(RetConsReci(Prot(key, "100")));
    Builder().GerarXmlDestinatario(kRecibo, "");
    EXPECT_NE(ReadFile(Dest + key + "-nfe.xml").find("<infNFe Id=\"NFe" + key + "\" data-x=\"1\" versao=\"4.00\">"),
              std::string::npos);
}

TEST_F(NFeXmlDestinatarioTest, ALotOfManyNotesGivesEachNoteTheFileOfItsOwnNoteAndProtocol) {
    // 50 notes, answered in the reverse order of the lot: most authorised, every fifth
    // denied, one authorised late, one rejected (no file, its index stays) and one whose
    // protocol carries another digest (an "Erro-" file).
    const int n = 50;
    std::vector<std::string> enviadas, protocolos(n);
    std::vector<std::string> cStats(n, "100"), digests(n, kDigest);
    // Index 0 gives 110, 5 gives 301, 10 gives 110 and so on up to 45: five of each. The special
    // indexes 7, 12 and 33 are not multiples of 5, so they do not disturb these.
    for (int i = 0; i < n; i += 5) cStats[i] = i % 2 ? "301" : "110";
    cStats[7] = "150";
    cStats[12] = "539";
    digests[33] = "BBBBBBBBBBBBBBBBBBBBBBBBBBB=";
    std::string prots;
    // Protocols run from 49 down to 0 while the notes run upwards, so pairing by position would
    // give nearly every note a foreign protocol.
    for (int i = n - 1; i >= 0; --i) prots += Prot(NFeKey(100 + i), cStats[i], digests[i]);
    for (int i = 0; i < n; ++i) enviadas.push_back(BuildNFe(NFeKey(100 + i)));
    Enviar(enviadas);
    Responder(RetConsReci(prots));

    // Still empty although one note of the lot fails its digest check: that failure shows as a
    // file, not in the result.
    EXPECT_EQ(Builder().GerarXmlDestinatario(kRecibo, ""), "");

    // Announced by status (100, 150, then 110, 301), in the answer's order within each.
    std::vector<std::string> esperados, arquivos;
    // The outer loop sets the status order and the inner one the order of the answer. Note 33 has
    // status 100, so its "Erro-" name is expected in its place among the authorised ones, between
    // 34 and 32.
    for (const char* cStat : {"100", "150", "110", "301"})
        for (int i = n - 1; i >= 0; --i)
            if (cStats[i] == cStat)
                esperados.push_back((i == 33 ? "Erro-" : "") + NFeKey(100 + i) +
                                    (i == 33 ? "" : cStats[i] == "100" || cStats[i] == "150" ? "-nfe.xml" : "-den.xml"));
    EXPECT_EQ(Anunciados, esperados);
    arquivos = esperados;
    arquivos.push_back(NFeKey(112));  // the rejected note's index
    // Announcement order is not listing order. Sorting by bytes also moves the "Erro-" name behind
    // the keys, since digits come before letters.
    std::sort(arquivos.begin(), arquivos.end());
    EXPECT_EQ(Arquivos(), arquivos);

    // Each file is the template around that note as sent and that protocol as answered
    // (without its namespace declaration), whatever the place of either in its log.
    const std::string modelo = TzebNFeTemplates::LoadTemplate(vm60, "SP", "envioxml_dest.xml", nullptr);
    for (int i = 0; i < n; ++i) {
        if (i == 12 || i == 33) continue;
        const std::string key = NFeKey(100 + i), prot = Prot(key, cStats[i]);
        // Cuts from <infProt> up to, but not including, </protNFe>; the second argument of substr
        // is a length, hence the difference of the two positions.
        const std::string infProt = prot.substr(prot.find("<infProt>"), prot.find("</protNFe>") - prot.find("<infProt>"));
        const std::string nome = key + (cStats[i] == "100" || cStats[i] == "150" ? "-nfe.xml" : "-den.xml");
        // Compares the complete file, so a stray blank or a changed attribute in note or protocol
        // fails the test, not just a wrong key.
        EXPECT_EQ(ReadFile(Dest + nome), Format(modelo, {enviadas[i], infProt}) + "\r\n") << nome;
    }
    EXPECT_EQ(ReadFile(Dest + "Erro-" + NFeKey(133)),
              "O digVal encontrado no Xml de Envio " + kDigest +
                  " difere do digVal de processamento BBBBBBBBBBBBBBBBBBBBBBBBBBB=\r\n");

    // The same builder on a later answer for the rejected note reads the logs as they are then.
    Indice(kRecibo, "1-env-lot.xml");
    Responder(RetConsReci(Prot(NFeKey(112), "100")));
    Anunciados.clear();
    Builder().GerarXmlDestinatario(kRecibo, "");
    EXPECT_EQ(Anunciados, std::vector<std::string>{NFeKey(112) + "-nfe.xml"});
    EXPECT_FALSE(FileExists(Dest + NFeKey(112)));
    EXPECT_FALSE(FileExists(Dest + kRecibo));
}

TEST_F(NFeXmlDestinatarioTest, ASendLogWithANoteWithoutIdStillGivesEachKeyItsNote) {
    // The NFe between the two has no infNFe Id: the notes cannot be paired with the Ids in
    // their order, and each key still finds the note of its own Id.
    const std::string x = NFeKey(61), y = NFeKey(62);
    const std::vector<std::string> notas{BuildNFe(x), "<NFe xmlns=\"" + kNs + "\"><infNFe versao=\"4.00\"/></NFe>",
                                         BuildNFe(y)};
    // Enviar names index files by the notes' Ids, so it gets the two that have one. The log it
    // wrote is then replaced by one with all three; in the other order the note without Id would
    // be lost.
    Enviar({notas[0], notas[2]});
    SaveStringToFile(Log + "1-env-lot.xml", BuildEnviNFe(notas));
    Responder(RetConsReci(Prot(x, "100") + Prot(y, "100")));
    Builder().GerarXmlDestinatario(kRecibo, "");
    const std::string modelo = TzebNFeTemplates::LoadTemplate(vm60, "SP", "envioxml_dest.xml", nullptr);
    // Pairing by position would match the Ids x, y with the first two of three notes and give y
    // the one without Id. Comparing whole files catches that.
    for (const std::string* nota : {&notas[0], &notas[2]}) {
        const std::string key = ObterNotaID(*nota), prot = Prot(key, "100");
        const std::string infProt = prot.substr(prot.find("<infProt>"), prot.find("</protNFe>") - prot.find("<infProt>"));
        EXPECT_EQ(ReadFile(Dest + key + "-nfe.xml"), Format(modelo, {*nota, infProt}) + "\r\n") << key;
    }
}

// ---- the component's check of a recipient file -----------------------------------------------

TEST(NFeValidarArquivoXmlDestinatario, ChecksSignatureSchemaAndDigestInThatOrder) {
    TBaseDirIsLogDir logs;
    TTempDir base{"nfedestval"};
    SetApplicationDir(base.Path());
    TzebNFe nfe;
    nfe.SetDiretorioEsquemas(MakeSchemaFolder(base.Path()));
    nfe.SetTipoCertificado(ckFile);
    nfe.SetCaminhoCertificado(TestPki().File("signer.p12"));
    nfe.SetSenhaCertificado(TestPki().Password);
    const std::string key = NFeKey(8);
    const std::string assinada = nfe.AssinarNota(BuildNFe(key, 1, false));
    // Read from the freshly signed note and given to the protocol, so the good document agrees by
    // construction.
    const std::string digest = GetValueTag("DigestValue", assinada);
    const std::string bom = WrapNFeProc(assinada, key, digest);
    // The opening tag is part of the search text, so the protocol's digest changes and the equal
    // DigestValue in the signature does not.
    std::string ruim = StringReplace(bom, "<digVal>" + digest, "<digVal>BBBBBBBBBBBBBBBBBBBBBBBBBBB=", 0);
    // The 12 is the length of "</Signature>", so the closing tag goes too. Removing the signature
    // also removes its DigestValue, leaving nothing for the protocol's digest to match.
    ruim.erase(ruim.find("<Signature"), ruim.find("</Signature>") + 12 - ruim.find("<Signature"));

    TStringList erros;
    // A leftover entry shows that a call empties the list first: a good document must end with 0
    // errors, not 1.
    erros.Add("de antes");
    EXPECT_TRUE(nfe.ValidarArquivoXmlDestinatario(bom, &erros));
    EXPECT_EQ(erros.Count(), 0);
    EXPECT_FALSE(nfe.ValidarArquivoXmlDestinatario(ruim, &erros));
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(erros.Count(), 3) << erros.Text();
    EXPECT_EQ(erros[0], "A nota não possui assinatura");
    EXPECT_NE(erros[1].find("Signature"), std::string::npos) << erros[1];  // the schema's complaint
    EXPECT_EQ(erros[2], "O DigestValue da nota assinada, difere do digVal do protocolo processado");
    // The list is optional: without it the verdict is the same, just without reasons.
    EXPECT_FALSE(nfe.ValidarArquivoXmlDestinatario(ruim, nullptr));
}

}  // namespace
}  // namespace zeb::test
