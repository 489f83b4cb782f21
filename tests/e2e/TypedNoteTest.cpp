// A note filled through the typed document model alone, signed by the main component and
// sent synchronously to the simulator, which checks its schema and signature.
#include <gtest/gtest.h>

#include "support/NFeTipadoNotas.h"
#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

TEST(TypedNote, FilledThroughTheTypedModelSignedAndSentIsAuthorised) {
    TNFeHost host;
    TzebNFeDataSetsTipado tipado;
    tipado.SetFVersaoEsquema(pl_009k);
    tipado.SetFXmlDicionario(Dicionario400());
    NotaFiscal& nota = tipado.NotasFiscais().Add();
    tipadas::Completa55(nota.NFe());
    const std::string lote = nota.GerarXML();
    const std::string infNFe = lote.substr(0, lote.find("\r\n"));

    const std::string assinada = host.NFe.AssinarNota(infNFe);
    const std::string resposta = host.NFe.EnviarNFSincrono("9", assinada, false);

    const auto envios = host.Sim.Requests(TSefazService::Authorisation);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].SchemaErrors, "");
    EXPECT_EQ(GetValueTag("cStat", resposta), "104") << resposta;
    EXPECT_EQ(GetValueTagFilho("infProt", "cStat", resposta), "100") << resposta;
    EXPECT_EQ(GetValueTagFilho("infProt", "chNFe", resposta), ObterNotaID(assinada));
}

}  // namespace
}  // namespace zeb::test
