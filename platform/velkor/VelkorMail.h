#pragma once
// Sending e-mail over SMTP with the server's e-mail settings.
#include <string>

#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// Sends one message to recipient (one or more addresses separated by ";" or ",") with the
// settings' subject, text, copies and blind copies (blind copies only in the envelope);
// attachments holds one file name per line. UseTLS: etImplicit = smtps, etStartTls =
// STARTTLS required, etExplicit = STARTTLS, required when authenticating, etNone = plain.
// Authentication without TLS is refused before connecting. Transient failures (no
// connection, time-out, a 4xx reply) are tried again up to QtdeTentativasEmail times.
// Raises EServerError.
void SendEmail(const std::string& recipient, const std::string& attachments,
               const TEmailSettingsData& settings);

// The transport behind the server's SendEmail, so that callers can be tested with a fake.
class TMailer {
public:
    virtual ~TMailer() = default;
    virtual void SendEmail(const std::string& recipient, const std::string& attachments,
                           const TEmailSettingsData& settings) {
        velkor::SendEmail(recipient, attachments, settings);
    }
};

}  // namespace zeb::velkor
