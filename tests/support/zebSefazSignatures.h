#pragma once
// Verification of the enveloped signatures of a request with the xmlsec1 command, as the
// tax authority checks them: each Signature on its own, its key only from the X509
// certificate it carries, that certificate chained to the trusted root, references only
// into the same document.
#include <string>
#include <vector>

namespace zeb::test::sefaz {

// For each XPath of a Signature element of the document, whether it verifies. workDir
// receives short-lived copies of the document.
std::vector<bool> VerifySignatures(const std::string& document, const std::vector<std::string>& signaturePaths,
                                   const std::string& caFile, const std::string& workDir);

// XPath of the Signature child of the index-th (1-based) child named parent of the
// document element; with an empty parent, the Signature child of the document element.
std::string SignaturePath(const std::string& parent, int index = 1);

}  // namespace zeb::test::sefaz
