#pragma once
// Internet message text (MIME) of an e-mail: UTF-8 headers encoded as RFC 2047 words,
// a text or HTML body and file attachments, all in Base64.
#include <string>
#include <vector>

namespace zeb::velkor {

struct TMailMessage {
    std::string FromAddress;
    std::string FromName;  // "" = the address alone
    std::vector<std::string> To;
    std::vector<std::string> Cc;  // blind copies never appear in the message
    std::string Subject;
    std::string Body;
    bool Html = false;
    std::vector<std::string> Attachments;  // file paths
};

// The message with CR LF line ends. Raises EServerError for a header value holding CR or
// LF, an address that is not one, and an attachment that cannot be read.
std::string BuildMailMessage(const TMailMessage& message);

// Validates one mailbox address ("user@host"): raises EServerError naming what for.
void CheckMailAddress(const std::string& address, const std::string& what);
// Addresses separated by ";" or ",", trimmed, empty items dropped.
std::vector<std::string> SplitMailAddresses(const std::string& list);

// A header value as it travels: plain when printable ASCII, else RFC 2047 Base64 words.
std::string EncodeHeaderText(const std::string& text);
// Base64 in lines of 76 characters, each ended by CR LF.
std::string MimeBase64(const std::string& data);

}  // namespace zeb::velkor
