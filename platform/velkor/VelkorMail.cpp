/*
 * Turns the settings and the recipient list into one message text, an envelope and an SMTP URL,
 * then hands them to libcurl. All of that is prepared and checked once, before the first
 * connection, so a bad setting fails without network traffic. The loop after it only transfers,
 * and repeats the same text while the failure looks temporary and attempts are left.
 */
#include "platform/velkor/VelkorMail.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorCurl.h"
#include "platform/velkor/VelkorMailMessage.h"

namespace zeb::velkor {

namespace {

constexpr int kMaxAttempts = 10;
constexpr int kRetryPauseMs = 500;

// Read position in a text that the caller owns and must keep alive during the transfer.
struct TUpload {
    const std::string* Data;
    size_t Offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<TUpload*>(user);
    // Hands out what is left, at most one buffer: 10 bytes through a 6-byte buffer go as 6, 4 and
    // then 0, and libcurl takes the 0 as the end of the data.
    size_t n = std::min(size * count, upload->Data->size() - upload->Offset);
    std::memcpy(buffer, upload->Data->data() + upload->Offset, n);
    upload->Offset += n;
    return n;
}

std::vector<std::string> AttachmentFiles(const std::string& list) {
    std::vector<std::string> files;
    // CR LF becomes two line feeds, and the empty line between them is dropped by the Trim test.
    for (const std::string& line : Split(ReplaceAll(list, "\r", "\n"), "\n"))
        if (!Trim(line).empty()) files.push_back(Trim(line));
    return files;
}

// A host name or address literal only: nothing that changes what the URL says.
std::string CheckedHost(const std::string& server) {
    std::string host = Trim(server);
    bool ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".-[]:", c);
    });
    if (!ok) throw EServerError("The e-mail server is not a host name: " + server);
    return host;
}

std::string ServerUrl(const TEmailSettingsData& s) {
    int port = s.Port > 0 ? s.Port : (s.UseTLS == etImplicit ? 465 : 25);
    return std::string(s.UseTLS == etImplicit ? "smtps://" : "smtp://") + CheckedHost(s.Server) +
           ":" + std::to_string(port);
}

long UseSsl(const TEmailSettingsData& s) {
    switch (s.UseTLS) {
        case etNone: return CURLUSESSL_NONE;
        case etImplicit:
        case etStartTls: return CURLUSESSL_ALL;
        // CURLUSESSL_TRY goes on in plain text when the server offers no STARTTLS, so it is chosen
        // only when no password will be sent.
        case etExplicit: return s.Authentication ? CURLUSESSL_ALL : CURLUSESSL_TRY;
    }
    throw EServerError("Unknown UseTLS value " + std::to_string(s.UseTLS));
}

// The server's reply outranks the libcurl code: 451 is tried again and 550 is not, whatever rc
// says. Below 400, which includes 0 for no reply at all, rc decides.
bool IsTransient(CURLcode rc, long smtpCode) {
    if (smtpCode >= 400 && smtpCode < 500) return true;
    if (smtpCode >= 500) return false;
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return true;
        default: return false;
    }
}

TMailMessage MessageOf(const std::string& recipient, const std::string& attachments,
                       const TEmailSettingsData& s) {
    TMailMessage m;
    m.FromAddress = Trim(s.SenderEmail);
    m.FromName = s.Nickname;
    m.To = SplitMailAddresses(recipient);
    m.Cc = SplitMailAddresses(s.CC);
    m.Subject = s.Subject;
    m.Body = s.Message;
    m.Html = s.isContentHTML;
    m.Attachments = AttachmentFiles(attachments);
    // Copies alone are not enough: an empty To raises even when CC or BCC holds addresses.
    if (m.To.empty()) throw EServerError("No recipient for the e-mail");
    return m;
}

}  // namespace

void SendEmail(const std::string& recipient, const std::string& attachments,
               const TEmailSettingsData& settings) {
    // Comes first because it also rejects an unknown UseTLS value, and the check below depends on
    // its result.
    long useSsl = UseSsl(settings);
    if (settings.Authentication && useSsl == CURLUSESSL_NONE)
        throw EServerError("E-mail authentication needs a TLS connection: choose a UseTLS mode");
    TMailMessage message = MessageOf(recipient, attachments, settings);
    std::vector<std::string> envelope = message.To;
    envelope.insert(envelope.end(), message.Cc.begin(), message.Cc.end());
    for (const std::string& bcc : SplitMailAddresses(settings.BCC)) {
        // BuildMailMessage checks the sender, To and Cc but is not given the blind copies, so they
        // are checked here.
        CheckMailAddress(bcc, "blind copy recipient");
        envelope.push_back(bcc);
    }
    std::vector<std::string> rcpt;
    for (const std::string& address : envelope) rcpt.push_back("<" + address + ">");
    // Built outside the loop, so that each attempt carries the same Message-ID, date and boundary.
    const std::string text = BuildMailMessage(message);
    const std::string url = ServerUrl(settings);

    // 0 or a negative setting still gives one attempt, and 50 is cut to 10.
    int attempts = std::clamp(settings.QtdeTentativasEmail, 1, kMaxAttempts);
    for (int attempt = 1;; ++attempt) {
        // Each attempt gets a new transfer and, below, a new TUpload at offset 0; a reused one
        // would stand where the failed attempt stopped.
        TCurlTransfer transfer(url, "smtp,smtps");
        transfer.SetLong(CURLOPT_USE_SSL, useSsl);
        transfer.SetTimeoutMs(settings.Timeout);
        transfer.SetExtraTrust(settings.CAFile, "");
        transfer.SetText(CURLOPT_MAIL_FROM, "<" + message.FromAddress + ">");
        transfer.SetList(CURLOPT_MAIL_RCPT, rcpt);
        if (settings.Authentication) {
            transfer.SetText(CURLOPT_USERNAME, settings.Login);
            transfer.SetText(CURLOPT_PASSWORD, settings.Password);
        }
        TUpload upload{&text};
        transfer.SetLong(CURLOPT_UPLOAD, 1);
        curl_easy_setopt(transfer.Handle(), CURLOPT_READFUNCTION, &ReadUpload);
        curl_easy_setopt(transfer.Handle(), CURLOPT_READDATA, &upload);
        curl_easy_setopt(transfer.Handle(), CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(text.size()));
        std::string reason;
        CURLcode rc = transfer.TryPerform(reason);
        if (rc == CURLE_OK) return;
        // The last attempt raises even for a transient failure, so the loop ends by return or by
        // exception. Ten attempts mean nine pauses, 4.5 seconds in all.
        if (attempt >= attempts || !IsTransient(rc, transfer.ResponseCode()))
            throw EServerError("The e-mail could not be sent: " + reason);
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    }
}

}  // namespace zeb::velkor
