/*
 * Checks each XML signature of a document with xmlsec and raises for the first one that fails.
 * VerifyXmlSignatures parses the text and collects the Signature elements; Check then takes each
 * through two stages. First the Reference is resolved to one sibling element and its Id registered
 * in the document, which xmlsec needs to follow "#Id". Then the signature is tried against the
 * certificates it carries until one verifies. The helpers raise EServerError, which Check turns
 * into a reason text so that the caller can add the number of the signature.
 */
#include "platform/velkor/VelkorVerifier.h"

#include <libxml/tree.h>
#include <openssl/err.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <vector>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorEncoding.h"
#include "platform/velkor/VelkorSigner.h"
#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::velkor {

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* const kDsigNs = X("http://www.w3.org/2000/09/xmldsig#");

std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The content comes back as a newly allocated string, so it is copied and freed here; a null
// result gives "".
std::string Content(xmlNode* node) {
    xmlChar* c = xmlNodeGetContent(node);
    std::string out = Str(c);
    xmlFree(c);
    return out;
}

// The namespace is compared by its name, not its prefix, so both "ds:Signature" and a Signature
// under a default namespace match.
bool IsDsig(xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, kDsigNs) &&
           xmlStrEqual(n->name, X(name));
}

// An element is added before its descendants are searched, so the result is in document order,
// which the signature numbers in the error messages follow.
void Collect(xmlNode* node, const char* dsigName, std::vector<xmlNode*>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (IsDsig(n, dsigName)) out.push_back(n);
        Collect(n->children, dsigName, out);
    }
}

void CollectById(xmlNode* node, const std::string& id, std::vector<xmlNode*>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // Only an attribute spelled exactly "Id" and in no namespace counts; "ID" or "id" does
        // not.
        xmlAttr* a = xmlHasNsProp(n, X("Id"), nullptr);
        if (a && Content(reinterpret_cast<xmlNode*>(a)) == id) out.push_back(n);
        CollectById(n->children, id, out);
    }
}

std::vector<xmlNode*> Children(xmlNode* parent, const char* dsigName) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (IsDsig(n, dsigName)) out.push_back(n);
    return out;
}

// The element that the Signature's one Reference names: "#Id" of exactly one element of
// the document, a sibling of the Signature (the enveloped form), its Id registered.
xmlNode* Referenced(xmlDoc* doc, xmlNode* signature) {
    const std::vector<xmlNode*> infos = Children(signature, "SignedInfo");
    // No SignedInfo, or more than one, gives an empty list and so ends in the same error as a
    // wrong number of References.
    const std::vector<xmlNode*> refs = infos.size() == 1 ? Children(infos[0], "Reference")
                                                         : std::vector<xmlNode*>{};
    if (refs.size() != 1) throw EServerError("the signature does not have exactly one Reference");
    xmlChar* uri = xmlGetNoNsProp(refs[0], X("URI"));
    const std::string ref = Str(uri);
    xmlFree(uri);
    // A missing or empty URI and a bare "#" are refused here too, so the id taken below has at
    // least one character.
    if (ref.size() < 2 || ref[0] != '#')
        throw EServerError("the Reference \"" + ref + "\" does not name an element by its Id");
    const std::string id = ref.substr(1);
    std::vector<xmlNode*> found;
    CollectById(xmlDocGetRootElement(doc), id, found);
    if (found.size() != 1)
        throw EServerError("the Id \"" + id + "\" of the Reference is not on exactly one element");
    if (found[0]->parent != signature->parent)
        throw EServerError("the element \"" + id + "\" is not the one the signature envelops");
    xmlAttr* attr = xmlHasNsProp(found[0], X("Id"), nullptr);
    // Without a DTD the parser does not know that "Id" is an ID attribute, and xmlsec could not
    // find "#Id". An Id already registered, as when two signatures name the same element, is left
    // alone because adding it again would fail.
    if (!xmlGetID(doc, X(id.c_str())) && !xmlAddID(nullptr, doc, X(id.c_str()), attr))
        throw EServerError("the Id \"" + id + "\" cannot be registered");
    return found[0];
}

// The DER certificates that the Signature's KeyInfo carries.
std::vector<std::string> Certificates(xmlNode* signature) {
    std::vector<std::string> out;
    for (xmlNode* info : Children(signature, "KeyInfo"))
        for (xmlNode* data : Children(info, "X509Data"))
            for (xmlNode* cert : Children(data, "X509Certificate")) out.push_back(DecodeBase64(Content(cert)));
    if (out.empty()) throw EServerError("the signature carries no X509 certificate");
    return out;
}

struct TCtxDeleter {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

// Whether the signature verifies with the public key of the DER certificate; only the
// transforms of the tax authority's form are accepted.
bool VerifiesWith(xmlNode* signature, const std::string& der) {
    xmlSecKeyPtr key = xmlSecOpenSSLAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(der.data()),
                                                     static_cast<xmlSecSize>(der.size()),
                                                     xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr);
    if (!key) {
        ERR_clear_error();
        throw EServerError("the certificate of the signature cannot be read");
    }
    std::unique_ptr<xmlSecDSigCtx, TCtxDeleter> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) {
        // The key belongs to the context only once it is assigned to signKey below; until then it
        // has to be destroyed by hand.
        xmlSecKeyDestroy(key);
        throw EServerError("out of memory");
    }
    ctx->signKey = key;
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // Enabling one transform limits the context to the enabled ones. The digest method counts as a
    // transform of the reference, hence SHA-1 in this list.
    for (xmlSecTransformId t : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformSha1Id})
        xmlSecDSigCtxEnableReferenceTransform(ctx.get(), t);
    for (xmlSecTransformId t : {xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id})
        xmlSecDSigCtxEnableSignatureTransform(ctx.get(), t);
    ClearXmlsecError();
    const int rc = xmlSecDSigCtxVerify(ctx.get(), signature);
    ERR_clear_error();
    // A negative result means that the check could not be carried out; a wrong digest or signature
    // value returns normally and shows only in the status.
    if (rc < 0) throw EServerError("the signature cannot be checked: " + XmlsecError());
    return ctx->status == xmlSecDSigStatusSucceeded;
}

// The reason why the signature does not verify; "" when it does.
std::string Check(xmlDoc* doc, xmlNode* signature) {
    try {
        xmlNode* target = Referenced(doc, signature);
        // One matching certificate is enough. One that cannot be read raises and ends the check,
        // even if others follow.
        for (const std::string& der : Certificates(signature))
            if (VerifiesWith(signature, der)) return "";
        return "the digest of " + Str(target->name) +
               " or the SignatureValue does not match the certificate the signature carries";
    } catch (const EServerError& e) {
        return e.Message();
    }
}

}  // namespace

void VerifyXmlSignatures(const std::string& document) {
    InitXmlsec();
    TXmlDocPtr doc = ParseXml(document);
    std::vector<xmlNode*> signatures;
    Collect(xmlDocGetRootElement(doc.get()), "Signature", signatures);
    if (signatures.empty()) throw EServerError("The document holds no XML signature");
    // Counted from 1: if the first of two signatures verifies and the second does not, the message
    // starts with "Signature 2".
    for (size_t i = 0; i < signatures.size(); ++i)
        if (const std::string why = Check(doc.get(), signatures[i]); !why.empty())
            throw EServerError("Signature " + std::to_string(i + 1) + " does not verify: " + why);
}

}  // namespace zeb::velkor
