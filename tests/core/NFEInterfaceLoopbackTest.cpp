/*
 * Sends one status request of layout 4.00 through TzebNFE60Intf to a local HTTP server and checks
 * both directions. The server wraps a prepared answer in a SOAP envelope, of which the call must
 * return only the inner element. The recorded request must then match in path, content type, body
 * and client certificate. The address has to be in the server list before the call, since the
 * interface looks it up there.
 */
#include <gtest/gtest.h>

#include "core/zebNFE60Intf.h"
#include "tests/core/NFEInterfaceTestSupport.h"
#include "tests/support/zebTestHttpServer.h"

namespace zeb {
namespace {

const std::string kWsdl = WSDL "NFeStatusServico4";

TEST(NFEInterfaceLoopback, StatusOfSPReachesTheConfiguredEndpoint) {
    const std::string ret = "<retConsStatServ xmlns=\"" + std::string(NFE) +
                            "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                            "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                            "<dhRecbto>2024-01-15T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
    test::THttpTestServer server([&](const test::THttpRequest&) {
        return test::HttpReply(200,
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\""
                               "http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg xmlns=\"" +
                                   kWsdl + "\">" + ret + "</nfeResultMsg></soap:Body></soap:Envelope>",
                               {{"Content-Type", "application/soap+xml; charset=utf-8"}});
    });

    // The shipped homologation list with the state's status endpoint on the loopback server.
    test::TWebServiceFixture f(vm60, test::ReadFile(test::SourceDir() + "servers/nfeServidoresHom.ini"), false);
    // Only this key is redirected. A call to another service would use the address in the shipped
    // list.
    f.fServers.WriteString("SP", "NfeStatusServico4", server.Url("/ws/nfestatusservico4.asmx"));
    test::UseTestCertificate(f.Gov);
    TzebNFE60Intf intf(&f.Data, &f.Gov, &f.Utils);

    EXPECT_EQ(intf.StatusDoServico(), ret);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/ws/nfestatusservico4.asmx");
    EXPECT_EQ(requests[0].Header("Content-Type"),
              "application/soap+xml; charset=utf-8; action=\"" + kWsdl + "/nfeStatusServicoNF\"");
    // Compared as exact text, so prefix, attribute order and the missing XML declaration all
    // count.
    EXPECT_EQ(requests[0].Body,
              "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:nfes=\"" + kWsdl +
                  "\"><soap:Header/><soap:Body><nfes:nfeDadosMsg><consStatServ xmlns=\"" NFE
                  "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"
                  "</nfes:nfeDadosMsg></soap:Body></soap:Envelope>");
    // Shows that the test certificate was presented to the server as the client's.
    EXPECT_NE(requests[0].ClientSubject.find("EMPRESA TESTE:12345678000195"), std::string::npos);
}

}  // namespace
}  // namespace zeb
