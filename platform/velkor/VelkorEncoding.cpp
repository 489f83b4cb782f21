/*
 * Converts byte strings between plain, gzip and Base64 form and computes SHA-1 digests. The zlib
 * work runs on a TZStream, which ends its stream on every way out, including exceptions; the
 * Base64 and digest work uses OpenSSL's EVP functions. The combined functions chain the simple
 * ones: compress then encode, and in reverse decode then inflate, with an optional save at the
 * end. Invalid input raises EServerError and yields no partial result.
 */
#include "platform/velkor/VelkorEncoding.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cctype>
#include <climits>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {

namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib: gzip wrapper

// Owns one zlib stream for either direction. The direction is remembered because inflate and
// deflate streams must be ended by their own functions.
class TZStream {
public:
    explicit TZStream(bool inflate) : fInflate(inflate) {
        int rc = inflate ? inflateInit2(&fStream, kGzipWindow)
                         : deflateInit2(&fStream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8,
                                        Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw EServerError("zlib could not be initialised");
    }
    ~TZStream() { fInflate ? inflateEnd(&fStream) : deflateEnd(&fStream); }
    // zlib's internal state points back to the z_stream it was initialised with, so a copied
    // stream would be unusable and its state would be released twice.
    TZStream(const TZStream&) = delete;
    TZStream& operator=(const TZStream&) = delete;
    z_stream* operator->() { return &fStream; }
    z_stream* Get() { return &fStream; }

private:
    z_stream fStream{};
    bool fInflate;
};

// zlib counts its input in an unsigned int, so a longer text would be silently cut by the casts in
// the gzip functions.
void CheckSize(const std::string& data) {
    if (data.size() > static_cast<size_t>(UINT_MAX)) throw EServerError("data too large");
}

}  // namespace

std::string GZipString(const std::string& aText) {
    CheckSize(aText);
    TZStream z(false);
    std::string out;
    // With room for deflateBound's worst case, a single deflate call with Z_FINISH can complete
    // the whole stream; any result but Z_STREAM_END means the output is incomplete.
    out.resize(deflateBound(z.Get(), static_cast<uLong>(aText.size())) + 32);
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aText.data()));
    z->avail_in = static_cast<uInt>(aText.size());
    z->next_out = reinterpret_cast<Bytef*>(out.data());
    z->avail_out = static_cast<uInt>(out.size());
    if (deflate(z.Get(), Z_FINISH) != Z_STREAM_END) throw EServerError("gzip compression failed");
    out.resize(z->total_out);
    return out;
}

std::string UnGZipString(const std::string& aData, size_t aMaxSize) {
    CheckSize(aData);
    if (aData.size() < 2 || static_cast<unsigned char>(aData[0]) != 0x1f ||
        static_cast<unsigned char>(aData[1]) != 0x8b)
        throw EServerError("The data is not gzip-compressed");
    TZStream z(true);
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.data()));
    z->avail_in = static_cast<uInt>(aData.size());
    std::string out;
    char chunk[64 * 1024];
    for (;;) {
        z->next_out = reinterpret_cast<Bytef*>(chunk);
        z->avail_out = sizeof chunk;
        int rc = inflate(z.Get(), Z_NO_FLUSH);
        size_t produced = sizeof chunk - z->avail_out;
        // Tested before appending and against the total over all members, so out never grows past
        // aMaxSize. A result of exactly aMaxSize bytes is accepted.
        if (out.size() + produced > aMaxSize)
            throw EServerError("The gzip data inflates past the limit of " +
                               std::to_string(aMaxSize) + " bytes");
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            if (z->avail_in == 0) return out;
            // The reset keeps the input position, so the next member is read from where this one
            // ended. Trailing bytes that are not gzip therefore fail as corrupt on the next pass.
            if (inflateReset(z.Get()) != Z_OK) throw EServerError("The gzip data is corrupt");
            continue;  // another member follows
        }
        // No progress with no input left means the stream stopped before its end marker.
        // Z_BUF_ERROR with input remaining is not fatal, and the loop goes on with an emptied
        // chunk.
        if (rc == Z_BUF_ERROR && z->avail_in == 0) throw EServerError("The gzip data is truncated");
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw EServerError("The gzip data is corrupt");
    }
}

std::string EncodeBase64(const std::string& aText) {
    CheckSize(aText);
    // Every started group of 3 bytes gives 4 characters, and EVP_EncodeBlock also writes a closing
    // NUL. For 5 bytes that is 4 * 2 + 1 = 9, cut back to the 8 characters returned in n.
    std::string out(4 * ((aText.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(aText.data()),
                            static_cast<int>(aText.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string DecodeBase64(const std::string& aText) {
    std::string clean;
    clean.reserve(aText.size());
    for (char c : aText) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            throw EServerError("The text is not Base64");
        clean += c;
    }
    if (clean.size() % 4 != 0) throw EServerError("The text is not Base64");
    CheckSize(clean);
    std::string out(clean.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) throw EServerError("The text is not Base64");
    size_t pad = 0;  // EVP_DecodeBlock keeps the bytes of the padding
    // "TQ==" decodes to n = 3 bytes with pad = 2, leaving the single byte "M"; "TWE=" has pad = 1
    // and leaves "Ma".
    if (!clean.empty() && clean.back() == '=') pad = clean[clean.size() - 2] == '=' ? 2 : 1;
    // "=" may stand only in the counted padding: "T===" has its first one at index 1, before 4 - 2
    // = 2, and is refused. Without any "=", find returns npos, which passes.
    if (clean.find('=') < clean.size() - pad) throw EServerError("The text is not Base64");
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string CompressBase64Gz(const std::string& aText) { return EncodeBase64(GZipString(aText)); }

std::string DecompressBase64Gz(const std::string& aSource, bool aUseBase64,
                               const std::string& aSaveAs, size_t aMaxSize) {
    // Decoding and inflating finish before the save, so bad data raises without writing to
    // aSaveAs.
    std::string out = UnGZipString(aUseBase64 ? DecodeBase64(aSource) : aSource, aMaxSize);
    if (!aSaveAs.empty()) SaveToFile(out, aSaveAs);
    return out;
}

// Returns the 20 raw digest bytes, not text; the two functions below turn them into Base64 (28
// characters) or hexadecimal (40).
static std::string Sha1(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), md, &len, EVP_sha1(), nullptr))
        throw EServerError("SHA-1 failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string HashSha1Base64(const std::string& aString) { return EncodeBase64(Sha1(aString)); }

std::string HashSha1(const std::string& aString) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Taking each byte as unsigned keeps both table indexes within 0 to 15: 0xa9 gives "a" and
    // then "9".
    for (unsigned char b : Sha1(aString)) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace zeb::velkor
