// The server-list refresh against a loopback HTTPS store, and the local updater request.
#include <cstdint>
#include <map>

#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFeComponentTest.h"
#include "tests/support/zebTestHttpServer.h"

namespace zeb::test {
namespace {

// Drives TzebNFe's refresh of its two server-list files against a loopback store, then its update
// order to a local updater. Crc32 and Le supply the bytes for Zip, Lista writes the list inside
// it, Publicar puts the zips in a table and Responder serves them when UpdateIniServidores asks.
// SetUp writes the list files at the real time, so a test that needs old lists calls Passar before
// the refresh. Results are judged by file contents, leftover bkp_ files and the number of requests
// the store saw.
uint32_t Crc32(const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    // Reading unsigned bytes matters from 0x80 up: a signed char would be sign-extended and flip
    // the upper bits of crc.
    for (unsigned char c : s) {
        crc ^= c;
        // The subtraction turns the low bit into a mask: 1 becomes 0xFFFFFFFF and lets the
        // polynomial in, 0 leaves the shifted value alone.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low byte first, whatever the host's byte order: 20 in two bytes becomes 14 00 in
// hex. Bits above the width are dropped, and bytes must not exceed 4, the width of v.
void Le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A zip holding one stored (uncompressed) entry.
std::string Zip(const std::string& nome, const std::string& conteudo) {
    // A stored entry is as long as its content, so n serves as both the compressed and the
    // uncompressed size.
    const uint32_t crc = Crc32(conteudo), n = static_cast<uint32_t>(conteudo.size());
    std::string local, central, fim;
    Le(local, 0x04034b50, 4), Le(local, 20, 2), Le(local, 0, 2), Le(local, 0, 2);
    Le(local, 0, 4), Le(local, crc, 4), Le(local, n, 4), Le(local, n, 4);
    Le(local, static_cast<uint32_t>(nome.size()), 2), Le(local, 0, 2);
    local += nome + conteudo;
    // The central record repeats the crc, sizes and name length of the local header, so a change
    // to one must be made in the other.
    Le(central, 0x02014b50, 4), Le(central, 20, 2), Le(central, 20, 2), Le(central, 0, 2);
    Le(central, 0, 2), Le(central, 0, 4), Le(central, crc, 4), Le(central, n, 4);
    Le(central, n, 4), Le(central, static_cast<uint32_t>(nome.size()), 2);
    for (int i = 0; i < 4; ++i) Le(central, 0, 2);
    // The last zero is the offset of the local header, correct because local opens the archive.
    Le(central, 0, 4), Le(central, 0, 4);
    central += nome;
    Le(fim, 0x06054b50, 4), Le(fim, 0, 2), Le(fim, 0, 2), Le(fim, 1, 2), Le(fim, 1, 2);
    // The directory's offset equals local.size() only while the parts are joined in the order
    // local, central, fim.
    Le(fim, static_cast<uint32_t>(central.size()), 4), Le(fim, static_cast<uint32_t>(local.size()), 4);
    Le(fim, 0, 2);
    return local + central + fim;
}

std::string Lista(const char* marcador, const std::string& endpoint) {
    return std::string("[SP]\r\nendereco=") + marcador + "\r\nNfeStatusServico4=" + endpoint + "\r\n";
}

// Member order matters: fMutex and fRespostas precede fStore, whose handler uses them, so the
// server is destroyed before they are. fNFe comes last and is gone before the store it downloads
// from.
class NFeServidoresTest : public NFeComponentTest {
protected:
    void SetUp() override {
        NFeComponentTest::SetUp();
        WriteFile(fProd, "[SP]\r\nNfeStatusServico4=https://antigo-prod\r\n");
        WriteFile(fHom, "[SP]\r\nNfeStatusServico4=https://antigo-hom\r\n");
        // fNFe was constructed with the fixture, before the base SetUp set the application
        // directory, so both lists are named by full path.
        fNFe.SetArquivoServidoresProd(fProd);
        fNFe.SetArquivoServidoresHom(fHom);
        fNFe.SetEnderecoServidoresDownload(fStore.Url("/"));
        // The store speaks HTTPS with a test certificate, so the test CA has to be known before
        // the first download.
        fNFe.GetGov().Configure("CAFILE", TestPki().File("ca.pem"));
    }
    void TearDown() override {
        // The clock is not part of the fixture; left in place, the shifted time would carry over
        // into the next test.
        SetClock(nullptr);
        NFeComponentTest::TearDown();
    }
    // The store answers each zip from the table; missing entries are 404.
    THttpResponse Responder(const THttpRequest& r) {
        std::lock_guard<std::mutex> lock(fMutex);
        // Using find avoids the entry that operator[] would add for an unknown target, which a
        // later request would then get as a 200.
        auto it = fRespostas.find(r.Target);
        return it == fRespostas.end() ? HttpReply(404) : HttpReply(200, it->second);
    }
    void Publicar(const std::string& prod, const std::string& hom) {
        std::lock_guard<std::mutex> lock(fMutex);
        fRespostas["/ini-servidores/nfe/nfeServidoresProd.zip"] = prod;
        fRespostas["/ini-servidores/nfe/nfeServidoresHom.zip"] = hom;
    }
    // The clock moved on by that many hours.
    void Passar(double horas) {
        // TDateTime counts days, so 3 hours adds 0.125. Now() follows the clock already set, so
        // calls add up, and the captured value stands still until the next call.
        const TDateTime agora = Now() + horas / 24.0;
        SetClock([agora] { return agora; });
    }
    void ExpectListasAntigasSemBackup() {
        EXPECT_NE(ReadFile(fProd).find("antigo-prod"), std::string::npos);
        EXPECT_NE(ReadFile(fHom).find("antigo-hom"), std::string::npos);
        EXPECT_EQ(ListDirectory(Base(), "bkp_*").size(), 0u);
    }

    std::string fProd = Base() + "nfeServidoresProd.ini";
    std::string fHom = Base() + "nfeServidoresHom.ini";
    std::mutex fMutex;
    std::map<std::string, std::string> fRespostas;
    THttpTestServer fStore{[this](const THttpRequest& r) { return Responder(r); },
                           HttpsWithoutClientCertOptions()};
    TzebNFe fNFe;
};

TEST_F(NFeServidoresTest, FreshListsAreLeftAloneAndOldOnesReplaced) {
    // The entry names p.ini and h.ini differ from the list files' names: the content must land in
    // the configured paths whatever the entry is called.
    Publicar(Zip("p.ini", Lista(kMarcadorServidoresProd, "https://novo-prod")),
             Zip("h.ini", Lista(kMarcadorServidoresHom, "https://novo-hom")));
    Passar(3);
    fNFe.UpdateIniServidores();
    EXPECT_TRUE(fStore.Requests().empty());

    // Added to the earlier 3 hours, this makes the lists 8 hours old, which is past the limit that
    // 3 hours did not reach.
    Passar(5);
    fNFe.UpdateIniServidores();
    EXPECT_EQ(fStore.Requests().size(), 2u);
    EXPECT_NE(ReadFile(fProd).find("novo-prod"), std::string::npos);
    EXPECT_NE(ReadFile(fHom).find("novo-hom"), std::string::npos);
    EXPECT_EQ(ListDirectory(Base(), "bkp_*").size(), 0u);
    // Dated now (the clock's): the next request downloads nothing.
    fNFe.UpdateIniServidores();
    EXPECT_EQ(fStore.Requests().size(), 2u);
}

TEST_F(NFeServidoresTest, BadDownloadsLeaveTheOldListsAndNoBackups) {
    // The homologation zip is good in each case, so finding the old list there shows that the pair
    // is replaced together or not at all.
    const std::string bom = Zip("h.ini", Lista(kMarcadorServidoresHom, "https://novo-hom"));
    const struct {
        const char* Caso;
        std::string Prod;
    } casos[] = {
        {"zip inválido", "isto não é um zip"},
        {"sem marcador", Zip("p.ini", "[SP]\r\nNfeStatusServico4=https://novo-prod\r\n")},
        {"endpoint sem https", Zip("p.ini", Lista(kMarcadorServidoresProd, "http://novo-prod"))},
    };
    Passar(5);
    for (const auto& c : casos) {
        Publicar(c.Prod, bom);
        // The clock is frozen, so equal ages mean an untouched file date. A failed attempt that
        // restamped the list would make it look fresh and delay the next try.
        const double dataProd = FileAgeDays(fProd);
        fNFe.UpdateIniServidores();  // never raises
        ExpectListasAntigasSemBackup();
        EXPECT_EQ(FileAgeDays(fProd), dataProd) << c.Caso;
    }
}

TEST_F(NFeServidoresTest, NoRefreshWithoutABackupOfTheOldList) {
    // Something that is not a file stands where the backup goes: the copy cannot be made.
    ASSERT_TRUE(ForceDirectories(Base() + "bkp_nfeServidoresHom.ini/"));
    Publicar(Zip("p.ini", Lista(kMarcadorServidoresProd, "https://novo-prod")),
             Zip("h.ini", "[SP]\r\nNfeStatusServico4=https://novo-hom\r\n"));
    Passar(5);
    fNFe.UpdateIniServidores();  // never raises
    // Zero requests shows that the backups come before the downloads, so a failed copy ends the
    // attempt early.
    EXPECT_TRUE(fStore.Requests().empty());
    EXPECT_NE(ReadFile(fProd).find("antigo-prod"), std::string::npos);
    EXPECT_NE(ReadFile(fHom).find("antigo-hom"), std::string::npos);
    // Checked by name, because the obstacle made above carries the bkp_ prefix too.
    EXPECT_FALSE(FileExists(Base() + "bkp_nfeServidoresProd.ini"));
}

TEST_F(NFeServidoresTest, AMissingListIsDueAndNoStoreMeansNoDownload) {
    DeleteFile(fHom);
    ForceDirectories(Base() + "LogErro/");
    fNFe.SetDiretorioLogErro(Base() + "LogErro/");
    fNFe.SetEnderecoServidoresDownload("");
    fNFe.UpdateIniServidores();
    fNFe.UpdateIniServidores();
    EXPECT_TRUE(fStore.Requests().empty());
    // Said once in the process, in the exception log: why the shipped lists stay as they are.
    const std::string log = ReadFile(Base() + "LogErro/nfe_exception.log");
    // Two calls, one line. As the message comes once per process, a test that triggered it earlier
    // in the same run would leave this log without it.
    EXPECT_EQ(Split(Trim(log), "\r\n").size(), 1u) << log;
    EXPECT_NE(log.find("(EnderecoServidoresDownload) não está configurado"), std::string::npos) << log;

    fNFe.SetEnderecoServidoresDownload(fStore.Url("/"));
    Publicar(Zip("p.ini", Lista(kMarcadorServidoresProd, "https://novo-prod")), "");
    fNFe.UpdateIniServidores();  // the homologation zip is missing: all is put back
    // The production list was written moments ago in SetUp, yet both zips are fetched: one absent
    // list makes the pair due.
    EXPECT_EQ(fStore.Requests().size(), 2u);
    EXPECT_NE(ReadFile(fProd).find("antigo-prod"), std::string::npos);
    // Putting back includes absence: a list that did not exist before the attempt must not exist
    // after it.
    EXPECT_FALSE(FileExists(fHom));
    EXPECT_EQ(ListDirectory(Base(), "bkp_*").size(), 0u);
}

TEST_F(NFeComponentTest, AtualizarVersaoChecksAndSendsTheOrder) {
    THttpTestServer updater([](const THttpRequest&) { return HttpReply(200, "ok"); },
                            PlainHttpOptions());
    TzebNFe nfe;
    nfe.SetEnderecoAtualizador(updater.Url("/"));
    TAutoUpdaterNFeOptions opcoes;
    struct TCaso { const char* Versao; std::string Mensagem; };
    // Each case gets one check further: blank version, then three parts instead of four, then a
    // valid version that stops at the homologation file not yet configured.
    const TCaso casos[] = {
        {"  ", "Favor preencher o parâmetro aVersao"},
        {"1.2.3", "Parâmetro aVersao com valor inválido."},
        {"1.2.3.4", "Caminho do arquivo de servidor de Homologação inválido. "},
    };
    for (const TCaso& c : casos) {
        const TRaised f = RaisedBy([&] { nfe.AtualizarVersao(c.Versao, opcoes); });
        EXPECT_EQ(f.ClassName, "EzebNFeAutoUpdaterException");
        EXPECT_EQ(f.Message, c.Mensagem);
    }
    WriteFile(Base() + "hom.ini", "[SP]\r\n");
    // A bare name is enough here: the file was written under Base(), the application directory
    // against which it is resolved.
    nfe.SetArquivoServidoresHom("hom.ini");
    ForceDirectories(Base() + "Esquemas/vm60");
    ForceDirectories(Base() + "Templates/vm60");
    opcoes.Include(auNFeReiniciarAplicacao);
    opcoes.Include(auNFeNaoMostrarProgresso);
    EXPECT_TRUE(nfe.AtualizarVersao("1.2.3.4", opcoes));
    // ASSERT rather than EXPECT, because the next line indexes the first request.
    ASSERT_EQ(updater.Requests().size(), 1u);
    // Lowercasing makes %3D and %3d compare equal. The options travel as name=value pairs with the
    // equals sign escaped, so an option left out shows as naoatualizarrtms%3d0, while versao and
    // documento are plain parameters.
    const std::string pedido = LowerCase(updater.Requests()[0].Target);
    for (const char* parte : {"reiniciaraplicacao%3d1", "naoatualizarrtms%3d0",
                              "naomostrarprogresso%3d1", "versao=1.2.3.4", "documento=nfe"})
        EXPECT_NE(pedido.find(parte), std::string::npos) << parte << " in " << pedido;
}

}  // namespace
}  // namespace zeb::test
