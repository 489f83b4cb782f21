#pragma once
// Verification of the enveloped XML signatures of a document, as the tax authority checks
// the ones it receives: each Signature on its own, its one Reference "#Id" to a sibling
// element whose Id no other element has, only the enveloped and C14N transforms, the
// digest of the referenced element after them, and SignatureValue against the key of the
// X509 certificate that the Signature carries. Whether that certificate chains to a
// trusted root is not asked here.
#include <string>

namespace zeb::velkor {

// Raises EServerError naming the first Signature that does not verify and why; a
// document without any Signature raises too.
void VerifyXmlSignatures(const std::string& document);

}  // namespace zeb::velkor
