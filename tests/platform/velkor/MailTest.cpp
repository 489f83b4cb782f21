/*
 * Sends mail through SendEmail to an SMTP server inside the test process and inspects what that
 * server received. SinkSettings supplies a working configuration, and each test changes only the
 * fields it is about. Delivered messages are taken apart with HeaderText and Parts and compared
 * with the input, while refused ones are judged by the exception, the commands seen and the number
 * of connections. The sink must be running before the settings are built, since they take its
 * port.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorMail.h"
#include "platform/velkor/VelkorMailMessage.h"
#include "tests/support/zebTestSmtpSink.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

using test::TSmtpSink;
using test::TSmtpSinkOptions;
using test::TTempDir;
using test::TestPki;

// Its 77 UTF-8 bytes become 104 Base64 characters, more than the 75 that RFC 2047 allows in one
// encoded word, so the header must be split and folded.
const char kSubject[] = "Nota fiscal eletrônica nº 123 – emissão de ação com acentuação longa";

// Login is on and STARTTLS is the default mode, so a test that wants a plain session has to change
// both.
TEmailSettingsData SinkSettings(const TSmtpSink& sink, int useTls = etStartTls) {
    TEmailSettingsData s;
    s.Server = "127.0.0.1";
    s.Port = sink.Port();
    s.SenderEmail = "emissor@empresa.com.br";
    s.Nickname = "Empresa Teste";
    s.Subject = kSubject;
    s.Message = "Olá,\r\nsegue a nota fiscal.";
    s.Authentication = true;
    s.Login = "remetente";
    s.Password = "s3nha-secreta";
    s.UseTLS = useTls;
    s.CAFile = TestPki().File("ca.pem");
    s.Timeout = 10000;
    // A single attempt keeps one failure equal to one session; the retry test raises the number.
    s.QtdeTentativasEmail = 1;
    return s;
}

using test::Parts;

// A header's value with folding removed and RFC 2047 Base64 words decoded.
std::string HeaderText(const std::string& message, const std::string& name) {
    // The leading line break ties the name to the start of a line, so the same text inside another
    // header's value does not match. A missing header gives an empty string.
    size_t at = message.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    // The 4 covers the line break before the name and the colon and space after it, so a Subject
    // value starts 11 characters past the match.
    size_t start = at + name.size() + 4, end = start;
    // A line break followed by a space continues the value, so the search moves on past it and
    // stops at the first break that really ends the header.
    while ((end = message.find("\r\n", end)) != std::string::npos && message[end + 2] == ' ')
        end += 2;
    std::string value = message.substr(start, end - start), out;
    for (size_t i = 0; i < value.size();) {
        // The prefix is 10 characters long. In "=?UTF-8?B?w6c=?=" the closing mark is at 14, the
        // text from 10 to 13 decodes to "ç", and i moves to 16.
        if (value.compare(i, 10, "=?UTF-8?B?") == 0) {
            size_t close = value.find("?=", i + 10);
            out += test::Base64Decode(value.substr(i + 10, close - i - 10));
            i = close + 2;
        } else if (value.compare(i, 3, "\r\n ") == 0) {
            // The break and its space are both dropped, so neighbouring encoded words join without
            // a gap.
            i += 3;
        } else {
            out += value[i++];
        }
    }
    return out;
}

bool SawAuthentication(const TSmtpSink& sink) {
    auto commands = sink.Commands();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return std::any_of(commands.begin(), commands.end(),
                       [](const std::string& c) { return c.rfind("AUTH", 0) == 0; });
}

TEST(MailSend, TwoAttachmentsAndAnAccentedSubjectArriveIntact) {
    TSmtpSink sink;
    TTempDir dir;
    std::string binary;
    // Since 7 and 256 share no factor, each run of 256 steps yields every byte value once,
    // including NUL, CR and LF, which a text encoding would damage.
    for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7) % 256);
    const std::string xml = "<?xml version=\"1.0\"?><nfeProc>ação</nfeProc>\n";
    test::WriteFile(dir / "danfe.pdf", binary);
    test::WriteFile(dir / "nota-ação.xml", xml);
    TEmailSettingsData settings = SinkSettings(sink);
    settings.CC = "copia@cliente.com.br";
    settings.BCC = "oculta@empresa.com.br";
    // Attachments are separated by line breaks. The list ends with one too, and that must not
    // count as a third file: three parts are expected, the message and two attachments.
    SendEmail("cliente@destino.com.br", dir / "danfe.pdf" + "\r\n" + dir / "nota-ação.xml" + "\r\n",
              settings);

    auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const test::TSmtpMessage& m = messages[0];
    EXPECT_TRUE(m.Tls);
    EXPECT_EQ(m.AuthUser, "remetente");
    EXPECT_EQ(m.From, "emissor@empresa.com.br");
    // The envelope lists the recipient, the copy and the blind copy, in that order.
    EXPECT_EQ(m.Recipients, (std::vector<std::string>{"cliente@destino.com.br",
                                                      "copia@cliente.com.br",
                                                      "oculta@empresa.com.br"}));
    // The blind copy's address is used for delivery but must appear nowhere in the message, or the
    // other recipients could read it.
    EXPECT_EQ(m.Data.find("oculta@"), std::string::npos);
    EXPECT_EQ(HeaderText(m.Data, "Subject"), kSubject);
    EXPECT_EQ(HeaderText(m.Data, "From"), "\"Empresa Teste\" <emissor@empresa.com.br>");
    EXPECT_EQ(HeaderText(m.Data, "To"), "cliente@destino.com.br");
    EXPECT_EQ(HeaderText(m.Data, "Cc"), "copia@cliente.com.br");
    auto parts = Parts(m.Data);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Body, settings.Message);
    EXPECT_EQ(parts[1].Body, binary);
    EXPECT_NE(parts[1].Headers.find("filename=\"danfe.pdf\""), std::string::npos);
    EXPECT_EQ(parts[2].Body, xml);
    // A name outside ASCII takes the extended parameter form with percent-encoded UTF-8: "ç" is C3
    // A7 and "ã" is C3 A3.
    EXPECT_NE(parts[2].Headers.find("filename*=UTF-8''nota-a%C3%A7%C3%A3o.xml"), std::string::npos)
        << parts[2].Headers;
}

// Explicit mode uses TLS when offered and may go on without it, but only if there is no login.
// With a login, every session that stays in plain text must fail.
TEST(MailSend, EachTlsModeSecuresTheSessionAndNeverAuthenticatesInPlainText) {
    TSmtpSinkOptions noStartTls;
    noStartTls.OfferStartTls = false;
    TSmtpSinkOptions implicit;
    implicit.ImplicitTls = true;
    struct Case {
        const char* name;
        TSmtpSinkOptions sink;
        int useTls;
        bool authenticate;
        bool delivered, tls;
    } cases[] = {
        {"STARTTLS required", {}, etStartTls, true, true, true},
        {"implicit TLS", implicit, etImplicit, true, true, true},
        {"explicit, no login, server with STARTTLS", {}, etExplicit, false, true, true},
        {"explicit, no login, server without STARTTLS", noStartTls, etExplicit, false, true, false},
        {"no TLS, no login", {}, etNone, false, true, false},
        {"no TLS with login", {}, etNone, true, false, false},
        {"STARTTLS required, server without it", noStartTls, etStartTls, true, false, false},
        {"explicit with login, server without STARTTLS", noStartTls, etExplicit, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own sink, so its messages, commands and received bytes start out
        // empty.
        TSmtpSink sink(c.sink);
        TEmailSettingsData settings = SinkSettings(sink, c.useTls);
        settings.Authentication = c.authenticate;
        if (c.delivered) {
            SendEmail("cliente@destino.com.br", "", settings);
            ASSERT_EQ(sink.Messages().size(), 1u);
            EXPECT_EQ(sink.Messages()[0].Tls, c.tls);
            EXPECT_EQ(sink.Messages()[0].AuthUser, c.authenticate ? "remetente" : "");
        } else {
            EXPECT_THROW(SendEmail("cliente@destino.com.br", "", settings), EServerError);
            EXPECT_TRUE(sink.Messages().empty());
            EXPECT_FALSE(SawAuthentication(sink));
            std::string received = sink.AllReceived();
            // The password is looked for as plain text, as AUTH LOGIN sends it and as AUTH PLAIN
            // sends it. The length 11 counts the nine letters of the login and both NULs; without
            // it the string would end at the first NUL. Trim keeps a line break at the end from
            // hiding a match.
            for (const std::string& secret :
                 {settings.Password, Trim(MimeBase64(settings.Password)),
                  Trim(MimeBase64(std::string("\0remetente\0", 11) + settings.Password))})
                EXPECT_EQ(received.find(secret), std::string::npos);
        }
    }
}

// A line break in a value would start a header or SMTP command of its own, so a bare CR or LF
// counts as much as the pair.
TEST(MailSend, LineBreaksInHeaderValuesAndBadAddressesAreRefusedBeforeConnecting) {
    TSmtpSink sink;
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*adjust)(TEmailSettingsData&, std::string& recipient);
    } cases[] = {
        {"subject", [](TEmailSettingsData& s, std::string&) { s.Subject = "Nota\r\nBcc: x@y.z"; }},
        {"subject LF", [](TEmailSettingsData& s, std::string&) { s.Subject = "Nota\nX: 1"; }},
        {"sender name", [](TEmailSettingsData& s, std::string&) { s.Nickname = "A\rB"; }},
        {"copy", [](TEmailSettingsData& s, std::string&) { s.CC = "a@b.c\r\nX: 1"; }},
        {"recipient", [](TEmailSettingsData&, std::string& r) { r = "a@b.c>\r\nRCPT TO:<x@y.z"; }},
        {"blind copy", [](TEmailSettingsData& s, std::string&) { s.BCC = "not an address"; }},
        {"no recipient", [](TEmailSettingsData&, std::string& r) { r = " ; "; }},
        {"server", [](TEmailSettingsData& s, std::string&) { s.Server = "127.0.0.1/evil"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEmailSettingsData settings = SinkSettings(sink);
        std::string recipient = "cliente@destino.com.br";
        c.adjust(settings, recipient);
        EXPECT_THROW(SendEmail(recipient, "", settings), EServerError);
    }
    EXPECT_THROW(SendEmail("cliente@destino.com.br", "/nonexistent/file.pdf", SinkSettings(sink)),
                 EServerError);
    // One sink serves all the cases and the missing attachment above, so this single zero covers
    // them together.
    EXPECT_EQ(sink.Connections(), 0);
}

// SMTP codes from 400 to 499 are temporary and those from 500 to 599 permanent. A 451 is therefore
// tried again while attempts remain, and a 550 ends the sending after one session although three
// attempts are allowed.
TEST(MailSend, AttemptsRetryTransientFailuresOnly) {
    struct Case {
        std::vector<int> replies;
        int attempts;
        bool delivered;
        int sessions;
    } cases[] = {
        {{451}, 2, true, 2},
        {{451, 451}, 2, false, 2},
        {{550}, 3, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replies.size() * 1000 + c.replies[0]);
        TSmtpSinkOptions options;
        // The replies are used up one per session: with {451} the first session fails and the
        // second is accepted.
        options.DataReplies = c.replies;
        TSmtpSink sink(options);
        TEmailSettingsData settings = SinkSettings(sink);
        settings.QtdeTentativasEmail = c.attempts;
        if (c.delivered)
            EXPECT_NO_THROW(SendEmail("cliente@destino.com.br", "", settings));
        else
            EXPECT_THROW(SendEmail("cliente@destino.com.br", "", settings), EServerError);
        EXPECT_EQ(sink.Messages().size(), c.delivered ? 1u : 0u);
        // Each attempt opens a connection of its own, so this counts the attempts really made.
        EXPECT_EQ(sink.Connections(), c.sessions);
    }
}

}  // namespace
}  // namespace zeb::velkor
