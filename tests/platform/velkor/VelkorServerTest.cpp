// The server's main object on its own: named options and the trust anchors they set.
#include <gtest/gtest.h>

#include "platform/velkor/VelkorServer.h"

namespace zeb::velkor {
namespace {

TEST(VelkorServerObject, ConfigureKeepsNamedOptionsAndSetsTrustAnchors) {
    TVelkorServer server;
    EXPECT_EQ(server.Configure("HttpLibs", "wininet,sbb"), "wininet,sbb");
    // The option set as "HttpLibs" is found as "httplibs": names match whatever their case, and
    // the value keeps its comma list as written.
    EXPECT_EQ(server.Option("httplibs"), "wininet,sbb");
    EXPECT_EQ(server.Option("Other"), "");
    server.Configure("CAFile", "/etc/zeb/icp-brasil.pem");
    server.Configure("CAPath", "/etc/zeb/roots/");
    auto http = std::dynamic_pointer_cast<TVelkorHttpSettings>(server.HttpSettings());
    auto mail = std::dynamic_pointer_cast<TVelkorEmailSettings>(server.EmailSettings());
    // Ends the test on a failed cast, since the checks below dereference both pointers.
    ASSERT_TRUE(http && mail);
    EXPECT_EQ(http->Data().CAFile, "/etc/zeb/icp-brasil.pem");
    EXPECT_EQ(http->Data().CAPath, "/etc/zeb/roots/");
    // One CAFile has to reach the mail settings as well as the HTTP ones.
    EXPECT_EQ(mail->Data().CAFile, "/etc/zeb/icp-brasil.pem");
    EXPECT_THROW(server.Configure(" ", "x"), EServerError);
}

}  // namespace
}  // namespace zeb::velkor
