/*
 * Composes the complete message as one string: a header block, a Base64 text part and one Base64
 * part per attachment, separated by a random boundary. BuildMailMessage validates header values
 * and addresses before it assembles anything, and the helpers for mailboxes, lists and parts rely
 * on that. Attachments are read whole into memory while their parts are appended.
 */
#include "platform/velkor/VelkorMailMessage.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::velkor {

namespace {

constexpr size_t kWordBytes = 45;  // 60 Base64 characters: each word stays under 76

std::string Base64(const std::string& data) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 4 input bytes reserve 4 * 2
    // + 1 = 9, and the resize below cuts the string to the 8 characters returned.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Text holding "=?" counts as not plain, because a mail reader could take it for an encoded word.
// Empty text is plain.
bool IsPlainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }) &&
           text.find("=?") == std::string::npos;
}

// A line break would end the header, and the rest of the value would be read as further headers.
void CheckHeaderValue(const std::string& value, const std::string& what) {
    if (value.find_first_of("\r\n") != std::string::npos)
        throw EServerError("The e-mail " + what + " holds a line break");
}

std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw EServerError("No random bytes for the e-mail");
    std::string hex;
    for (unsigned char c : raw) hex += IntToHex(c, 2);
    return hex;
}

std::string DateHeader() {
    // Fixed English names, since the day and month names of strftime follow the process locale
    // while the mail date format does not.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &t);
    return std::string(kDays[t.tm_wday]) + ", " + std::to_string(t.tm_mday) + " " +
           kMonths[t.tm_mon] + " " + std::to_string(t.tm_year + 1900) + " " + clock + " +0000";
}

// The backslash keeps a quote inside the text from ending the string: a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Mailbox(const std::string& name, const std::string& address) {
    if (name.empty()) return "<" + address + ">";
    // Either quoted or encoded, not both: an encoded word inside quotes is not decoded in an
    // address header.
    return (IsPlainAscii(name) ? Quoted(name) : EncodeHeaderText(name)) + " <" + address + ">";
}

std::string AddressList(const std::vector<std::string>& addresses) {
    std::string out;
    // The line break followed by a space folds the header, so a long list does not become one
    // overlong line.
    for (const std::string& a : addresses) out += (out.empty() ? "" : ",\r\n ") + a;
    return out;
}

// RFC 2231 form of a file name parameter: UTF-8 with percent escapes.
std::string ExtendedParameter(const std::string& value) {
    std::string out = "UTF-8''";
    for (unsigned char c : value) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c))
            out += static_cast<char>(c);
        else
            out += "%" + IntToHex(c, 2);
    }
    return out;
}

std::string AttachmentPart(const std::string& path, const std::string& boundary) {
    std::string name = ExtractFileName(path);
    if (!FileExists(path)) throw EServerError("The e-mail attachment does not exist: " + path);
    std::string content = LoadFileToString(path);
    // A name such as "é.txt" takes the extended form filename*=UTF-8''%C3%A9.txt; a plain one is
    // just quoted.
    std::string disposition = IsPlainAscii(name) ? "filename=" + Quoted(name)
                                                 : "filename*=" + ExtendedParameter(name);
    return "--" + boundary + "\r\nContent-Type: application/octet-stream; name=" +
           (IsPlainAscii(name) ? Quoted(name) : Quoted(EncodeHeaderText(name))) +
           "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
           disposition + "\r\n\r\n" + MimeBase64(content);
}

}  // namespace

// Cuts the text into words of at most 45 bytes, between code points, because each word must decode
// on its own. Thirty two-byte letters (60 bytes) give a word of 44 bytes and one of 16, since a
// 23rd letter would reach 46.
std::string EncodeHeaderText(const std::string& text) {
    if (IsPlainAscii(text)) return text;
    std::string out;
    size_t offset = 0;
    while (offset < text.size()) {
        size_t end = offset;
        while (end < text.size()) {
            size_t next = end;
            NextCodePoint(text, next);
            // The second condition lets a word take at least one code point, so that offset moves
            // forward on each round.
            if (next - offset > kWordBytes && end > offset) break;
            end = next;
        }
        // With the 12 characters around it, a full word is 72 long. Readers drop the fold between
        // two encoded words, so the text joins up again without a gap.
        out += (out.empty() ? "" : "\r\n ") + ("=?UTF-8?B?" + Base64(text.substr(offset, end - offset)) + "?=");
        offset = end;
    }
    return out;
}

std::string MimeBase64(const std::string& data) {
    std::string encoded = Base64(data), out;
    // 57 bytes fill one line exactly; 58 give a second line of 4 characters. Empty data gives no
    // line at all.
    for (size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
    return out;
}

void CheckMailAddress(const std::string& address, const std::string& what) {
    CheckHeaderValue(address, what);
    size_t at = address.find('@');
    // Needs exactly one "@" with something on both sides, so "@x", "a@" and "a@b@c" fail.
    bool ok = at != std::string::npos && at > 0 && at + 1 < address.size() &&
              address.find('@', at + 1) == std::string::npos &&
              std::none_of(address.begin(), address.end(), [](char c) {
                  // Refusing "<" and ">" matters to the callers, which wrap the address in angle
                  // brackets. The cast keeps UTF-8 bytes from counting as control characters.
                  return static_cast<unsigned char>(c) <= 0x20 || std::strchr("<>()[],;:\"\\", c);
              });
    if (!ok) throw EServerError("The e-mail " + what + " is not an address: " + address);
}

// Only splits: the parts are not validated, and duplicates stay.
std::vector<std::string> SplitMailAddresses(const std::string& list) {
    std::vector<std::string> out;
    for (const std::string& part : Split(ReplaceAll(list, ",", ";"), ";"))
        if (!Trim(part).empty()) out.push_back(Trim(part));
    return out;
}

std::string BuildMailMessage(const TMailMessage& m) {
    CheckHeaderValue(m.Subject, "subject");
    CheckHeaderValue(m.FromName, "sender name");
    CheckMailAddress(m.FromAddress, "sender");
    for (const std::string& a : m.To) CheckMailAddress(a, "recipient");
    for (const std::string& a : m.Cc) CheckMailAddress(a, "copy recipient");
    // Base64 has no "_", so no line of an encoded body or attachment can equal the boundary.
    std::string boundary = "=_part_" + RandomHex(12);
    // Relies on the sender check above, which guarantees the "@".
    std::string domain = m.FromAddress.substr(m.FromAddress.find('@') + 1);
    std::string text = "Date: " + DateHeader() + "\r\nFrom: " + Mailbox(m.FromName, m.FromAddress) +
                       "\r\nTo: " + AddressList(m.To) + "\r\n";
    if (!m.Cc.empty()) text += "Cc: " + AddressList(m.Cc) + "\r\n";
    text += "Subject: " + EncodeHeaderText(m.Subject) + "\r\nMessage-ID: <" + RandomHex(16) + "@" +
            domain + ">\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
            boundary + "\"\r\n\r\n";
    // MimeBase64 ends in CR LF, or adds nothing after the blank line when the body is empty;
    // either way the next boundary starts on its own line, as it must.
    text += "--" + boundary + "\r\nContent-Type: text/" + (m.Html ? "html" : "plain") +
            "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" + MimeBase64(m.Body);
    for (const std::string& path : m.Attachments) text += AttachmentPart(path, boundary);
    return text + "--" + boundary + "--\r\n";
}

}  // namespace zeb::velkor
