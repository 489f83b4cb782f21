#pragma once
// An SMTP sink on 127.0.0.1 for the tests: speaks STARTTLS (or implicit TLS) with the test
// server certificate, AUTH PLAIN and LOGIN, and stores each message it accepts.
#include <mutex>
#include <string>
#include <vector>

#include "zebTestServer.h"

namespace zeb::test {

struct TSmtpMessage {
    std::string From;                     // envelope sender
    std::vector<std::string> Recipients;  // envelope recipients
    std::string Data;                     // the message as received, dots unstuffed
    bool Tls = false;
    std::string AuthUser;  // "" when the session did not authenticate
};

struct TSmtpSinkOptions {
    bool ImplicitTls = false;
    bool OfferStartTls = true;
    // Also on a plain connection, so that a client sending credentials there is caught.
    bool OfferAuth = true;
    std::string User = "remetente";
    std::string Password = "s3nha-secreta";
    // Reply codes for the end of DATA of the next messages (then 250).
    std::vector<int> DataReplies;
};

class TSmtpSink : public TTestServer {
public:
    explicit TSmtpSink(TSmtpSinkOptions options = {});
    ~TSmtpSink() override;

    std::vector<TSmtpMessage> Messages() const;
    // Every command line received, in order, over every session.
    std::vector<std::string> Commands() const;
    // Every byte received by any session (after TLS decryption).
    std::string AllReceived() const;

private:
    void Serve(TTestConnection& connection) override;
    bool Authenticate(TTestConnection& c, const std::string& args, std::string& user);
    bool ReceiveData(TTestConnection& c, TSmtpMessage& message);
    void Log(const std::string& command);
    int NextDataReply();

    TSmtpSinkOptions fOptions;
    TSslCtxPtr fCtx;
    mutable std::mutex fMutex;
    std::vector<TSmtpMessage> fMessages;
    std::vector<std::string> fCommands;
    std::string fReceived;
};

std::string Base64Decode(const std::string& text);  // ignores line breaks

// One part of a multipart message: its headers and its body decoded from Base64.
struct TPart {
    std::string Headers;
    std::string Body;
};
// The parts of a multipart message.
std::vector<TPart> Parts(const std::string& message);

}  // namespace zeb::test
