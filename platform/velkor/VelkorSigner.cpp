#include "platform/velkor/VelkorSigner.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/objects/zebComObj.h"
#include "platform/velkor/VelkorEncoding.h"
#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::velkor {

const char* const kSignatureStartTag = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";

namespace {

// The whitespace-free signature template; the Reference URI is set on the parsed copy.
const char* const kSignatureTemplate =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<Reference URI=\"\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
    "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/>"
    "</X509Data></KeyInfo></Signature>";

const xmlChar* const kDsigNs = reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/09/xmldsig#");

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// xmlsec's messages of the current call (its default is printing to stderr).
thread_local std::string tXmlsecError;

void CollectXmlsecError(const char*, int, const char*, const char*, const char* subject, int,
                        const char* msg) {
    if (!tXmlsecError.empty()) return;  // the first one names the cause
    tXmlsecError = std::string(subject ? subject : "") + (msg && *msg ? std::string(": ") + msg : "");
}

std::string AttrValue(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetNoNsProp(node, X(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

void CollectById(xmlNode* node, const std::string& id, std::vector<xmlNode*>& found) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlHasNsProp(n, X("Id"), nullptr) && AttrValue(n, "Id") == id) found.push_back(n);
        CollectById(n->children, id, found);
    }
}

bool IsBlank(const xmlChar* s) {
    for (; s && *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    return true;
}

// Formatting between tags (blank text beside elements) goes: the tax authority refuses it,
// and callers remove line breaks after signing, which must not touch signed content.
void DropFormatting(xmlNode* parent) {
    bool hasElement = false;
    for (xmlNode* n = parent->children; n; n = n->next) hasElement |= n->type == XML_ELEMENT_NODE;
    for (xmlNode* n = parent->children; n;) {
        xmlNode* next = n->next;
        if (n->type == XML_TEXT_NODE && hasElement && IsBlank(n->content)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            DropFormatting(n);
        }
        n = next;
    }
}

bool IsSignatureOf(xmlNode* node, const std::string& id) {
    if (!node || node->type != XML_ELEMENT_NODE || !node->ns ||
        !xmlStrEqual(node->ns->href, kDsigNs) || !xmlStrEqual(node->name, X("Signature")))
        return false;
    xmlNode* info = xmlSecFindChild(node, X("SignedInfo"), kDsigNs);
    xmlNode* ref = info ? xmlSecFindChild(info, X("Reference"), kDsigNs) : nullptr;
    return ref && AttrValue(ref, "URI") == "#" + id;
}

// The element to sign: the only one whose Id is id.
xmlNode* TargetElement(xmlDoc* doc, const std::string& id, const std::string& element) {
    std::vector<xmlNode*> found;
    CollectById(xmlDocGetRootElement(doc), id, found);
    if (found.empty()) throw EServerError("No element with Id \"" + id + "\" to sign");
    if (found.size() > 1) throw EServerError("More than one element has the Id \"" + id + "\"");
    xmlNode* target = found.front();
    if (!element.empty() && element != reinterpret_cast<const char*>(target->name))
        throw EServerError("The element with Id \"" + id + "\" is not " + element);
    if (!target->parent || target->parent->type != XML_ELEMENT_NODE)
        throw EServerError("The element " + std::string(reinterpret_cast<const char*>(target->name)) +
                           " to sign needs a parent element to hold its signature");
    return target;
}

// A new Signature template as the last element of the target's parent, where every
// signed document of the layout has it (after an NFC-e's infNFeSupl, which follows
// infNFe); an old signature of the same element there is replaced.
xmlNode* InsertTemplate(xmlDoc* doc, xmlNode* target, const std::string& id) {
    for (xmlNode* n = xmlSecGetNextElementNode(target->next); n;) {
        xmlNode* next = xmlSecGetNextElementNode(n->next);
        if (IsSignatureOf(n, id)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
        n = next;
    }
    static const TXmlDocPtr templ = ParseXml(kSignatureTemplate);  // only read after this
    xmlNode* sig = xmlDocCopyNode(xmlDocGetRootElement(templ.get()), doc, 1);
    if (!sig || !xmlAddChild(target->parent, sig)) throw EServerError("Out of memory while signing");
    xmlNode* info = xmlSecFindChild(sig, X("SignedInfo"), kDsigNs);
    xmlSetProp(xmlSecFindChild(info, X("Reference"), kDsigNs), X("URI"), X(("#" + id).c_str()));
    return sig;
}

struct TMdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using TMdCtxPtr = std::unique_ptr<EVP_MD_CTX, TMdCtxDeleter>;

// The canonical form streamed into a digest, or into a signature, as it is written.
struct TC14NSink {
    EVP_MD_CTX* Ctx;
    bool Signing;
    bool Failed = false;
};

int FeedSink(void* context, const char* buffer, int length) {
    auto* sink = static_cast<TC14NSink*>(context);
    const int ok = sink->Signing ? EVP_DigestSignUpdate(sink->Ctx, buffer, static_cast<size_t>(length))
                                 : EVP_DigestUpdate(sink->Ctx, buffer, static_cast<size_t>(length));
    if (ok == 1) return length;
    sink->Failed = true;
    return -1;
}

// The subtree being canonicalised, with the last element found inside it: the walk goes
// in document order, so most nodes are found through their parent at once.
struct TSubtree {
    const xmlNode* Root;
    const xmlNode* Inside;
};

// Whether a node (a namespace node through its element) lies in the subtree.
int InSubtree(void* subtree, xmlNode* node, xmlNode* parent) {
    auto* s = static_cast<TSubtree*>(subtree);
    const xmlNode* element = node && node->type == XML_ELEMENT_NODE ? node : parent;
    const xmlNode* n = node && node->type != XML_NAMESPACE_DECL ? node : parent;
    for (; n; n = n->parent)
        if (n == s->Root || n == s->Inside) {
            s->Inside = element;
            return 1;
        }
    return 0;
}

// The elements beside the path from root up to the top element, taken out of the tree
// while root is canonicalised and put back where they were: the C14N walk visits every
// node of the document, and none of those can appear in root's canonical form (its
// inherited namespaces and xml: attributes come from its ancestors alone).
class TAsideOfPath {
public:
    explicit TAsideOfPath(xmlNode* root) {
        for (xmlNode* n = root; n->parent && n->parent->type == XML_ELEMENT_NODE; n = n->parent)
            for (xmlNode* s = n->parent->children; s;) {
                xmlNode* next = s->next;
                if (s != n && s->type == XML_ELEMENT_NODE) {
                    fAside.push_back({s, next, n->parent});
                    xmlUnlinkNode(s);
                }
                s = next;
            }
    }
    ~TAsideOfPath() {
        for (auto it = fAside.rbegin(); it != fAside.rend(); ++it)
            it->Next ? xmlAddPrevSibling(it->Next, it->Node) : xmlAddChild(it->Parent, it->Node);
    }
    TAsideOfPath(const TAsideOfPath&) = delete;
    TAsideOfPath& operator=(const TAsideOfPath&) = delete;

private:
    struct TPlace {
        xmlNode* Node;
        xmlNode* Next;
        xmlNode* Parent;
    };
    std::vector<TPlace> fAside;
};

// Inclusive C14N 1.0 without comments of the subtree of root, fed to ctx. For the signed
// element this is what the Reference "#Id" with the enveloped-signature and C14N transforms
// selects, as the Signature lies outside that element.
bool Canonicalise(xmlNode* root, EVP_MD_CTX* ctx, bool signing) {
    TC14NSink sink{ctx, signing};
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(FeedSink, nullptr, &sink, nullptr);
    if (!out) return false;
    TAsideOfPath aside(root);
    TSubtree subtree{root, root};
    const int rc = xmlC14NExecute(root->doc, InSubtree, &subtree, XML_C14N_1_0, nullptr, 0, out);
    const int closed = xmlOutputBufferClose(out);
    return rc >= 0 && closed >= 0 && !sink.Failed;
}

[[noreturn]] void SigningFailed() {
    char text[256] = "unknown error";
    if (unsigned long e = ERR_peek_error()) ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    throw EServerError(std::string("Signing failed: ") + text);
}

std::string Base64(const unsigned char* data, size_t size) {
    return EncodeBase64(std::string(reinterpret_cast<const char*>(data), size));
}

xmlNode* Child(xmlNode* parent, const char* name) {
    xmlNode* child = parent ? xmlSecFindChild(parent, X(name), kDsigNs) : nullptr;
    if (!child) throw EServerError(std::string("The signature template has no ") + name);
    return child;
}

// Fills the template: the SHA-1 digest of the target's canonical form, the RSA-SHA1
// signature of the canonical SignedInfo and the signer's certificate.
void Sign(xmlNode* signature, xmlNode* target, const TCertificateHandle& certificate) {
    EVP_PKEY* pkey = certificate.PrivateKey();
    X509* cert = certificate.Certificate();
    if (!pkey || !cert) throw EServerError("The certificate has no private key to sign with");
    if (!EVP_PKEY_is_a(pkey, "RSA")) throw EServerError("The certificate's key is not an RSA key");
    xmlNode* info = Child(signature, "SignedInfo");
    xmlNode* digestValue = Child(Child(info, "Reference"), "DigestValue");
    xmlNode* signatureValue = Child(signature, "SignatureValue");
    xmlNode* certificateValue = Child(Child(Child(signature, "KeyInfo"), "X509Data"), "X509Certificate");

    TMdCtxPtr ctx(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
        !Canonicalise(target, ctx.get(), false) ||
        EVP_DigestFinal_ex(ctx.get(), digest, &digestSize) != 1)
        SigningFailed();
    xmlNodeSetContent(digestValue, X(Base64(digest, digestSize).c_str()));

    std::vector<unsigned char> value(static_cast<size_t>(EVP_PKEY_get_size(pkey)));
    size_t valueSize = value.size();
    if (EVP_MD_CTX_reset(ctx.get()) != 1 ||
        EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, pkey) != 1 ||
        !Canonicalise(info, ctx.get(), true) ||
        EVP_DigestSignFinal(ctx.get(), value.data(), &valueSize) != 1)
        SigningFailed();
    xmlNodeSetContent(signatureValue, X(Base64(value.data(), valueSize).c_str()));

    unsigned char* der = nullptr;
    const int derSize = i2d_X509(cert, &der);
    if (derSize <= 0) SigningFailed();
    const std::string encoded = Base64(der, static_cast<size_t>(derSize));
    OPENSSL_free(der);
    xmlNodeSetContent(certificateValue, X(encoded.c_str()));
    ERR_clear_error();
}

// Text escaping of the serialiser plus line breaks as character references.
int EscapeText(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int o = 0, i = 0;
    for (; i < *inlen; ++i) {
        const char* rep = nullptr;
        switch (in[i]) {
            case '<': rep = "&lt;"; break;
            case '>': rep = "&gt;"; break;
            case '&': rep = "&amp;"; break;
            case '\r': rep = "&#13;"; break;
            case '\n': rep = "&#10;"; break;
            default: break;
        }
        int n = rep ? static_cast<int>(std::strlen(rep)) : 1;
        if (o + n > *outlen) break;
        if (rep) std::memcpy(out + o, rep, static_cast<size_t>(n));
        else out[o] = in[i];
        o += n;
    }
    *outlen = o;
    *inlen = i;
    return o;
}

// The serialiser's output callback; -1 (a write error) when the text cannot grow.
int AppendToString(void* context, const char* buffer, int length) {
    try {
        static_cast<std::string*>(context)->append(buffer, static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return length;
}

// Every top-level node, no declaration, nothing between them. The tree holds UTF-8 and is
// written as it is, without an output encoder.
std::string Serialise(xmlDoc* doc) {
    std::string out;
    xmlSaveCtxtPtr save = xmlSaveToIO(AppendToString, nullptr, &out, nullptr, XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (!save) throw EServerError("Out of memory while writing the signed document");
    xmlSaveSetEscape(save, EscapeText);
    for (xmlNode* n = doc->children; n; n = n->next)
        if (n->type != XML_DTD_NODE) xmlSaveTree(save, n);
    if (xmlSaveClose(save) < 0) throw EServerError("Out of memory while writing the signed document");
    return out;
}

}  // namespace

void InitXmlsec() {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        InitXml();
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 ||
            xmlSecCryptoInit() < 0)
            failure = "The XML signature library cannot be initialised";
        xmlSecErrorsSetCallback(CollectXmlsecError);
        // Base64 values on one line (longer than any certificate or signature value): the
        // signed text holds no line break.
        xmlSecBase64SetDefaultLineSize(1 << 20);
    });
    if (!failure.empty()) throw EServerError(failure);
}

void ClearXmlsecError() { tXmlsecError.clear(); }

std::string XmlsecError() { return tXmlsecError.empty() ? "unknown error" : tXmlsecError; }

TXmlSigner::TXmlSigner(TCertificateCache* certificates)
    : fCertificates(certificates ? certificates : &fOwnCertificates) {}
TXmlSigner::~TXmlSigner() = default;

std::string TXmlSigner::SignXmlById(const std::string& document, const std::string& id,
                                    const TSignerSettingsData& settings) {
    const TCertificateHandle& certificate = fCertificates->Get(settings.Certificate);
    try {
        return SignXmlById(document, id, settings.XmlElement, certificate);
    } catch (const Exception&) {
        // A card that was taken out ends its session: the next call opens it again.
        if (settings.Certificate.CertificateType == ctSmartCard) fCertificates->Clear();
        throw;
    }
}

std::string TXmlSigner::SignXmlById(const std::string& document, const std::string& id,
                                    const std::string& element, const TCertificateHandle& certificate) {
    InitXmlsec();
    if (id.empty()) throw EServerError("No Id of the element to sign was given");
    TXmlDocPtr doc = ParseXmlCompact(document);
    xmlNode* target = TargetElement(doc.get(), id, element);
    xmlAttr* idAttr = xmlHasNsProp(target, X("Id"), nullptr);
    if (!xmlAddID(nullptr, doc.get(), X(id.c_str()), idAttr))
        throw EServerError("The Id \"" + id + "\" cannot be registered");
    DropFormatting(xmlDocGetRootElement(doc.get()));
    Sign(InsertTemplate(doc.get(), target, id), target, certificate);
    return Serialise(doc.get());
}

}  // namespace zeb::velkor
