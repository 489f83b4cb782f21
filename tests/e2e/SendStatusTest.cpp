// The service status query as a host makes it, and the ways it fails before or while
// posting.
#include <gtest/gtest.h>

#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

TEST(SendStatus, StatusOfSPInHomologation) {
    TNFeHost host;
    const std::string resposta = host.NFe.StatusDoServico();

    EXPECT_EQ(GetValueTag("cStat", resposta), "107") << resposta;
    EXPECT_EQ(GetValueTag("tpAmb", resposta), "2");
    EXPECT_EQ(GetValueTag("cUF", resposta), "35");
    auto pedidos = host.Sim.Requests(TSefazService::Status);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Section, "SP");
    EXPECT_EQ(pedidos[0].SchemaErrors, "");
    EXPECT_NE(pedidos[0].ClientSubject.find("12345678000195"), std::string::npos);
    EXPECT_EQ(host.Files("Log/"), (std::vector<std::string>{"-ped-sta.xml", "-sta.xml"}));
}

TEST(SendStatus, UnmappedCommandRaisesBeforeAnythingIsPosted) {
    const std::string mapping = "[ValidarXML]\nENVIO=enviNFe_v4.00.xsd\n";
    TNFeHost host(true, &mapping);
    host.NFe.SetValidarEsquemaAntesEnvio(false);  // the status request is validated anyway
    const TRaised r = RaisedBy([&] { host.NFe.StatusDoServico(); });
    EXPECT_EQ(r.ClassName, "EzebSchemaValidationException");
    EXPECT_NE(r.Message.find("STATUS"), std::string::npos) << r.Message;
    EXPECT_TRUE(host.Sim.Requests().empty());
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{});
}

TEST(SendStatus, UntrustedServerCertificateFailsWithTheOperationsPrefix) {
    TNFeHost host(false);
    const TRaised r = RaisedBy([&] { host.NFe.StatusDoServico(); });
    EXPECT_EQ(r.ClassName, "EzebNFeException");
    EXPECT_TRUE(StartsStr("Erro ao consultar status do serviço: ", r.Message)) << r.Message;
    EXPECT_TRUE(host.Sim.Requests().empty());
    // The request was logged before the post; the answer never came.
    EXPECT_EQ(host.Files("Log/"), std::vector<std::string>{"-ped-sta.xml"});
}

}  // namespace
}  // namespace zeb::test
