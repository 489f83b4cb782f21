// A note written in the block layout and converted through the main component with the
// shipped dictionaries, as a host converts it: signed, checked by the official schema and
// xmlsec1, and authorised by the simulator.
#include <gtest/gtest.h>

#include <filesystem>

#include "datasets/conversores/zebNFeConverter.h"
#include "platform/nucleo/zebTelemetria.h"
#include "support/NFeLayout400Notes.h"
#include "tests/e2e/NFeHost.h"
#include "tests/support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

// A key of 44 digits whose last is the modulus-11 check digit of the others.
bool ChaveConfere(const std::string& aChave) {
    return aChave.size() == 44 && IsDigits(aChave) && KeyCheckDigit(aChave.substr(0, 43)) == aChave[43];
}

TEST(ConverterBlocos, TheBlockNoteSignedValidatesVerifiesAndIsAuthorised) {
    TNFeHost host;
    host.NFe.SetDiretorioTemplates(SourceDir() + "templates/");
    host.NFe.SetDiagnosticMode(true);
    // The block layout reads its dictionaries from the base directory's "Templates".
    std::filesystem::create_directory_symlink(SourceDir() + "templates", host.Dir / "Templates");

    const std::string arquivo = SourceDir() + "tests/e2e/data/nota400-blocos.txt";
    const std::string lote = host.NFe.ConverterLoteParaXml(arquivo, lkTXTDic, pl_009k, false);
    // The same note as the datasets write it.
    EXPECT_TRUE(MesmoXmlCanonico(GerarInfNFe(notas::Modelo55DoisItens(), pl_009k), lote));
    const std::string chave = ObterNotaID(lote);
    EXPECT_TRUE(ChaveConfere(chave)) << chave;

    const std::string assinada = host.NFe.AssinarNota(lote);
    EXPECT_EQ(SchemaCheck(assinada, "nfe_v4.00.xsd"), "");
    EXPECT_EQ(sefaz::VerifySignatures(assinada, {sefaz::SignaturePath("")}, TestPki().File("ca.pem"),
                                      host.Dir.Path()),
              std::vector<bool>{true});
    const std::string resposta = host.NFe.EnviarNFSincrono("1", assinada, false);
    EXPECT_EQ(GetValueTagFilho("infProt", "cStat", resposta), "100") << resposta;
    EXPECT_EQ(GetValueTagFilho("infProt", "chNFe", resposta), chave);

    const std::string eventos = ReadFile(TzebTelemetria::ArquivoEventos(host.Dir / "Log/diagnosticmode/nfe/"));
    EXPECT_NE(eventos.find("ConverterLoteParaXml_DIC"), std::string::npos) << eventos;

    // The component's converter writes random test notes from its version folder's template;
    // each, signed, validates.
    const std::string aleatorias = host.NFe.GetConversor().GeraNFs_Random(2, "35", "11222333000181", "4.00");
    ASSERT_EQ(host.NFe.GetNumNotas(aleatorias), 2);
    for (int i = 0; i < 2; ++i) {
        const std::string nota = host.NFe.GetNota(i, aleatorias);
        EXPECT_TRUE(ChaveConfere(ObterNotaID(nota)));
        EXPECT_EQ(SchemaCheck(host.NFe.AssinarNota(nota), "nfe_v4.00.xsd"), "");
    }
}

// The example host program: a block batch converted and each note signed into a file of
// its own; its dictionaries come from the installed data folder, as for an installed program.
TEST(ConverterBlocos, TheHostProgramConvertsAndSignsEachNote) {
    TTempDir dir{"converter-lote"};
    std::string saida;
    const int rc = RunProcess({"env", "ZEB_DATA_DIR=" + SourceDir(), "SENHA_TESTE=" + TestPki().Password,
                               std::string(ZEB_BINARY_DIR) + "/examples/converter-lote", "blocos",
                               SourceDir() + "tests/e2e/data/nota400-blocos.txt", TestPki().File("signer.p12"),
                               "SENHA_TESTE", dir / "saida", SourceDir() + "templates/"},
                              &saida);
    ASSERT_EQ(rc, 0) << saida;
    const std::string arquivo = Trim(saida);
    const std::string assinada = ReadFile(arquivo);
    EXPECT_EQ(arquivo, dir / "saida/" + ObterNotaID(assinada) + "-assinada.xml");
    EXPECT_EQ(SchemaCheck(assinada, "nfe_v4.00.xsd"), "");
    EXPECT_EQ(sefaz::VerifySignatures(assinada, {sefaz::SignaturePath("")}, TestPki().File("ca.pem"), dir.Path()),
              std::vector<bool>{true});
    // Without the password's variable the certificate is refused and nothing is written.
    EXPECT_NE(RunProcess({"env", "ZEB_DATA_DIR=" + SourceDir(), std::string(ZEB_BINARY_DIR) + "/examples/converter-lote",
                          "blocos", SourceDir() + "tests/e2e/data/nota400-blocos.txt", TestPki().File("signer.p12"),
                          "SENHA_AUSENTE", dir / "outra", SourceDir() + "templates/"}),
              0);
    EXPECT_TRUE(ListDirectory(dir / "outra", "*-assinada.xml").empty());
}

}  // namespace
}  // namespace zeb::test
