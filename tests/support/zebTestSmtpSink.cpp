/*
 * Plays an SMTP server that accepts mail from tests and keeps it for inspection. Serve holds one
 * dialogue per connection: it reads a command line, logs it, replies, and collects sender,
 * recipients and data into a message that is stored when the reply code for DATA is 250.
 * Authenticate and ReceiveData read further lines from the same connection. The results and the
 * queue of reply codes are shared by the connection threads under fMutex. Parts takes a message's
 * text apart afterwards.
 */
#include "zebTestSmtpSink.h"

#include <openssl/evp.h>
#include <strings.h>

#include "zebTestSupport.h"

namespace zeb::test {

std::string Base64Decode(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ') clean += c;
    std::string out(3 * (clean.size() / 4) + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    // Wrong characters or a length that is not a multiple of 4 give "", the same as empty input.
    if (n < 0) return "";
    // EVP_DecodeBlock counts padding as zero bytes, so it is subtracted: "TWE=" gives n = 3 with
    // pad 1, which leaves the 2 bytes "Ma".
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

namespace {

// Parameters behind the closing bracket are ignored; "<>" and a line without brackets both give
// "".
std::string Address(const std::string& args) {
    size_t lt = args.find('<'), gt = args.rfind('>');
    if (lt == std::string::npos || gt == std::string::npos || gt < lt) return "";
    return args.substr(lt + 1, gt - lt - 1);
}

bool StartsWithWord(const std::string& line, const char* word) {
    return strncasecmp(line.c_str(), word, strlen(word)) == 0;
}

}  // namespace

TSmtpSink::TSmtpSink(TSmtpSinkOptions options) : fOptions(std::move(options)) {
    // Made whatever the TLS options say, and before Start, because a connection may be served
    // right away.
    fCtx = MakeServerContext(TestPki().File("server.pem"), TestPki().File("server.key"));
    Start();
}

TSmtpSink::~TSmtpSink() { Stop(); }

std::vector<TSmtpMessage> TSmtpSink::Messages() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fMessages;
}

std::vector<std::string> TSmtpSink::Commands() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fCommands;
}

// A connection adds its bytes when it ends, so a session still running is not in here yet.
std::string TSmtpSink::AllReceived() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fReceived;
}

void TSmtpSink::Log(const std::string& command) {
    std::lock_guard<std::mutex> lock(fMutex);
    fCommands.push_back(command);
}

// Takes one code per completed DATA, whichever connection it comes from. With {451, 250} the first
// mail is refused, and from the second on the answer is 250.
int TSmtpSink::NextDataReply() {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fOptions.DataReplies.empty()) return 250;
    int code = fOptions.DataReplies.front();
    fOptions.DataReplies.erase(fOptions.DataReplies.begin());
    return code;
}

bool TSmtpSink::Authenticate(TTestConnection& c, const std::string& args, std::string& user) {
    std::string mechanism = args.substr(0, args.find(' '));
    std::string initial = args.size() > mechanism.size() ? args.substr(mechanism.size() + 1) : "";
    std::string password;
    if (strcasecmp(mechanism.c_str(), "PLAIN") == 0) {
        if (initial.empty() && (!c.Write("334 \r\n") || !c.ReadLine(initial))) return false;
        std::string decoded = Base64Decode(initial);
        // The user stands between the first two NULs, the password after the second. For NUL abc
        // NUL pw, first is 0 and second is 4, so user is the 3 characters from 1 and password
        // starts at 5.
        size_t first = decoded.find('\0'), second = decoded.find('\0', first + 1);
        if (first == std::string::npos || second == std::string::npos) return false;
        user = decoded.substr(first + 1, second - first - 1);
        password = decoded.substr(second + 1);
    } else if (strcasecmp(mechanism.c_str(), "LOGIN") == 0) {
        if (initial.empty() && (!c.Write("334 VXNlcm5hbWU6\r\n") || !c.ReadLine(initial)))
            return false;
        std::string encodedPassword;
        if (!c.Write("334 UGFzc3dvcmQ6\r\n") || !c.ReadLine(encodedPassword)) return false;
        user = Base64Decode(initial);
        password = Base64Decode(encodedPassword);
    } else {
        return false;
    }
    return user == fOptions.User && password == fOptions.Password;
}

bool TSmtpSink::ReceiveData(TTestConnection& c, TSmtpMessage& message) {
    std::string line;
    while (c.ReadLine(line, 1 << 20)) {
        if (line == ".") return true;
        // Undoes dot-stuffing: a sender doubles a leading dot, so a line "." arrives as "..". The
        // test for the end has to come before this.
        if (!line.empty() && line[0] == '.') line.erase(0, 1);
        message.Data += line + "\r\n";
    }
    return false;
}

void TSmtpSink::Serve(TTestConnection& c) {
    // A failed handshake or write makes open false, which ends the dialogue but still reaches the
    // last lines, where the received bytes are saved.
    bool open = !fOptions.ImplicitTls || c.StartTls(fCtx.get());
    open = open && c.Write("220 localhost ESMTP sink\r\n");
    TSmtpMessage message;
    std::string user, line;
    while (open && c.ReadLine(line)) {
        Log(line);
        std::string args = line.size() > 5 ? line.substr(5) : "";
        if (StartsWithWord(line, "EHLO") || StartsWithWord(line, "HELO")) {
            std::vector<std::string> caps = {"localhost"};
            if (fOptions.OfferStartTls && !c.IsTls()) caps.push_back("STARTTLS");
            if (fOptions.OfferAuth) caps.push_back("AUTH PLAIN LOGIN");
            caps.push_back("8BITMIME");
            std::string reply;
            // A dash after the code announces a further line, as in "250-localhost"; the last line
            // has a space, "250 8BITMIME".
            for (size_t i = 0; i < caps.size(); ++i)
                reply += "250" + std::string(i + 1 < caps.size() ? "-" : " ") + caps[i] + "\r\n";
            open = c.Write(reply);
        } else if (StartsWithWord(line, "STARTTLS")) {
            if (!fOptions.OfferStartTls || c.IsTls()) {
                open = c.Write("502 not offered\r\n");
                continue;
            }
            // The reply must go out in plain text before the handshake. The message and login from
            // before TLS are then dropped, so the client has to authenticate again.
            open = c.Write("220 ready\r\n") && c.StartTls(fCtx.get());
            message = TSmtpMessage{};
            user.clear();
        } else if (StartsWithWord(line, "AUTH ")) {
            // Authenticate can fill its result even when the password is wrong, so the name is
            // taken over just on success.
            std::string who;
            bool ok = fOptions.OfferAuth && Authenticate(c, args, who);
            if (ok) user = who;
            open = c.Write(ok ? "235 authenticated\r\n" : "535 authentication failed\r\n");
        } else if (StartsWithWord(line, "MAIL FROM:")) {
            message = TSmtpMessage{};
            message.From = Address(line);
            open = c.Write("250 ok\r\n");
        } else if (StartsWithWord(line, "RCPT TO:")) {
            message.Recipients.push_back(Address(line));
            open = c.Write("250 ok\r\n");
        } else if (StartsWithWord(line, "DATA")) {
            open = c.Write("354 go ahead\r\n") && ReceiveData(c, message);
            if (!open) break;
            // Drawn after the data has arrived whole, so a broken transfer uses up no reply code.
            int code = NextDataReply();
            if (code == 250) {
                message.Tls = c.IsTls();
                message.AuthUser = user;
                // Stored before the reply goes out, so a client that sees 250 finds its mail in
                // Messages().
                std::lock_guard<std::mutex> lock(fMutex);
                fMessages.push_back(message);
            }
            open = c.Write(std::to_string(code) + (code == 250 ? " stored\r\n" : " refused\r\n"));
            message = TSmtpMessage{};
        } else if (StartsWithWord(line, "RSET") || StartsWithWord(line, "NOOP")) {
            message = TSmtpMessage{};
            open = c.Write("250 ok\r\n");
        } else if (StartsWithWord(line, "QUIT")) {
            c.Write("221 bye\r\n");
            break;
        } else {
            open = c.Write("502 unknown command\r\n");
        }
    }
    std::lock_guard<std::mutex> lock(fMutex);
    fReceived += c.Received();
}

// Splits at the first quoted boundary; without one the list is empty. With boundary="b1" the
// delimiter is "--b1", and a part starts 4 + 2 characters after its position, behind the CR LF.
// The closing "--b1--" has no CR LF right after b1, so the search finds nothing more and the loop
// ends. Bodies are decoded as Base64 whatever their headers say.
std::vector<TPart> Parts(const std::string& message) {
    size_t b = message.find("boundary=\"");
    if (b == std::string::npos) return {};
    std::string boundary = "--" + message.substr(b + 10, message.find('"', b + 10) - b - 10);
    std::vector<TPart> parts;
    size_t pos = message.find(boundary + "\r\n");
    while (pos != std::string::npos) {
        size_t start = pos + boundary.size() + 2;
        size_t next = message.find("\r\n" + boundary, start);
        // A part that no further delimiter closes is left out.
        if (next == std::string::npos) break;
        std::string part = message.substr(start, next - start);
        size_t blank = part.find("\r\n\r\n");
        parts.push_back({part.substr(0, blank), Base64Decode(part.substr(blank + 4))});
        pos = message.find(boundary + "\r\n", next);
    }
    return parts;
}

}  // namespace zeb::test
