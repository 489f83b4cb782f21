#pragma once
// gzip, Base64 and SHA-1 of the server's utility object. Texts are byte strings: a gzip
// result holds binary bytes until it is Base64-encoded.
#include <cstddef>
#include <string>

namespace zeb::velkor {

// Largest inflated size accepted from outside data (gzip bombs stop here).
constexpr size_t kMaxInflatedSize = 64u * 1024u * 1024u;

std::string GZipString(const std::string& aText);
// Inflates gzip data (several members in a row allowed); raises EServerError for data
// that is not gzip, is truncated, or inflates past aMaxSize.
std::string UnGZipString(const std::string& aData, size_t aMaxSize = kMaxInflatedSize);
// Standard Base64 without line breaks.
std::string EncodeBase64(const std::string& aText);
// Standard Base64; blanks and line breaks are ignored; anything else raises EServerError.
std::string DecodeBase64(const std::string& aText);
// Base64 of the gzip-compressed text.
std::string CompressBase64Gz(const std::string& aText);
// Inflates aSource (Base64 first when aUseBase64); when aSaveAs is not empty the result
// is also written to that file. Size-capped as UnGZipString.
std::string DecompressBase64Gz(const std::string& aSource, bool aUseBase64,
                               const std::string& aSaveAs, size_t aMaxSize = kMaxInflatedSize);
// SHA-1 of the text's bytes: Base64, and lower-case hexadecimal.
std::string HashSha1Base64(const std::string& aString);
std::string HashSha1(const std::string& aString);

}  // namespace zeb::velkor
