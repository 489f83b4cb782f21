/*
 * Compares the gzip, Base64 and SHA-1 helpers with the command-line tools in both directions, then
 * feeds the decoder damaged and oversized input. A round trip through the helpers alone would hide
 * an error shared by encoder and decoder.
 */
#include <gtest/gtest.h>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorEncoding.h"
#include "support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

TEST(VelkorEncoding, GzipAndBase64AgreeWithTheCommandLineTools) {
    // Contains a control byte and FF, which is not valid UTF-8, so the helpers must treat text as
    // plain bytes.
    std::string text = "<retDistDFeInt>çã é \x01\xff</retDistDFeInt>";
    for (int i = 0; i < 200; ++i) text += "<docZip NSU=\"" + std::to_string(i) + "\"/>";
    std::string out;
    ASSERT_EQ(test::RunProcess({"gzip", "-d", "-c"}, &out, GZipString(text)), 0);
    EXPECT_EQ(out, text);
    ASSERT_EQ(test::RunProcess({"base64", "-d"}, &out, EncodeBase64(text)), 0);
    EXPECT_EQ(out, text);
    ASSERT_EQ(test::RunProcess({"bash", "-c", "base64 -d | gzip -d"}, &out, CompressBase64Gz(text)), 0);
    EXPECT_EQ(out, text);
    // And the other way: what the tools make, the server reads.
    ASSERT_EQ(test::RunProcess({"bash", "-c", "gzip -c | base64 -w 76"}, &out, text), 0);
    // The tool breaks its output every 76 characters, so the decoder has to accept line breaks.
    EXPECT_EQ(DecompressBase64Gz(out, true, ""), text);
    EXPECT_EQ(DecodeBase64(EncodeBase64("ab")), "ab");
    ASSERT_EQ(test::RunProcess({"bash", "-c", "printf abc | openssl dgst -sha1 -binary | base64"}, &out), 0);
    // The tool ends its output with a newline, the helper does not.
    EXPECT_EQ(HashSha1Base64("abc") + "\n", out);
}

TEST(VelkorEncoding, HostileCompressedInputIsRefused) {
    std::string bomb = GZipString(std::string(8u * 1024u * 1024u, '\0'));  // 8 MiB in a few KB
    try {
        DecompressBase64Gz(EncodeBase64(bomb), true, "", 1024u * 1024u);
        ADD_FAILURE() << "inflated past the cap";
    } catch (const EServerError& e) {
        EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
    // Losing 3 bytes cuts into the 8-byte gzip trailer: the data is complete, but its check is
    // not.
    std::string good = GZipString("abc");
    for (const std::string& bad : {std::string("not base64!"), EncodeBase64("plain text"),
                                   EncodeBase64(good.substr(0, good.size() - 3)), std::string("QQ=A")})
        EXPECT_THROW(DecompressBase64Gz(bad, true, ""), EServerError) << bad;
}

}  // namespace
}  // namespace zeb::velkor
