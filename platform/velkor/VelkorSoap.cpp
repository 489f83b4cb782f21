/*
 * Posts a SOAP envelope over HTTPS with libcurl and reduces the answer to the text of one result
 * element, or returns the whole reply. The PostSOAP without a certificate argument opens the
 * client certificate and hands over to the other one, which sets up and runs the transfer. A
 * status outside 200 to 299 raises with the fault text or the HTTP status; otherwise
 * SoapReplyResult looks for a fault first and for the result after it. The helpers walk the
 * libxml2 tree without owning its nodes, so a node they return is valid only while its document
 * lives.
 */
#include "platform/velkor/VelkorSoap.h"

#include <openssl/x509.h>

#include <cstring>
#include <memory>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorCurl.h"
#include "platform/velkor/VelkorEncoding.h"
#include "platform/velkor/VelkorTrustStore.h"
#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::velkor {

namespace {

// 64 MiB (64 * 1048576 = 67108864 bytes), the limit handed to CaptureBody.
constexpr size_t kMaxReplyBytes = 64u << 20;

const char* const kSoapEnvelopeNamespaces[] = {"http://www.w3.org/2003/05/soap-envelope",
                                               "http://schemas.xmlsoap.org/soap/envelope/"};

// An empty ns matches the element in any namespace or in none. With an ns given, an element
// without a namespace never matches.
bool Named(const xmlNode* node, const char* localName, const std::string& ns = "") {
    if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(node->name),
                                                      localName) != 0)
        return false;
    if (ns.empty()) return true;
    return node->ns && node->ns->href && ns == reinterpret_cast<const char*>(node->ns->href);
}

bool InSoapEnvelope(const xmlNode* node) {
    for (const char* ns : kSoapEnvelopeNamespaces)
        if (node->ns && node->ns->href && std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0)
            return true;
    return false;
}

// Depth-first search over node, its following siblings and their descendants, so the first match
// in document order wins. A null node gives nullptr; the recursion goes as deep as the elements
// are nested.
const xmlNode* FindElement(const xmlNode* node, const char* localName, const std::string& ns) {
    for (; node; node = node->next) {
        if (Named(node, localName, ns)) return node;
        if (const xmlNode* found = FindElement(node->children, localName, ns)) return found;
    }
    return nullptr;
}

// Looks at direct children only and accepts a null parent, so that lookups can be chained without
// a check at each step.
const xmlNode* Child(const xmlNode* parent, const char* localName) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (Named(c, localName)) return c;
    return nullptr;
}

// Joins the text of all descendants. libxml2 allocates that string, hence the xmlFree deleter.
std::string Content(const xmlNode* node) {
    if (!node) return "";
    std::unique_ptr<xmlChar, void (*)(void*)> content(xmlNodeGetContent(node), xmlFree);
    return content ? reinterpret_cast<const char*>(content.get()) : "";
}

std::string Text(const xmlNode* node) { return Trim(Content(node)); }

// A Fault in the SOAP body: its reason (1.2) or fault string (1.1); "" when none.
std::string FaultReason(const xmlNode* root) {
    const xmlNode* fault = FindElement(root, "Fault", "");
    // An element of the service's own that happens to be called Fault is no SOAP fault: the
    // envelope namespace decides.
    if (!fault || !InSoapEnvelope(fault)) return "";
    const xmlNode* reason = Child(fault, "Reason");
    std::string text = reason ? Text(Child(reason, "Text")) : Text(Child(fault, "faultstring"));
    if (!text.empty()) return text;
    const xmlNode* code = Child(fault, "Code");
    std::string value = code ? Text(Child(code, "Value")) : Text(Child(fault, "faultcode"));
    // Never empty, because the callers take "" as "no fault". A fault with only the code
    // soap:Receiver gives "SOAP Fault (soap:Receiver)".
    return "SOAP Fault" + (value.empty() ? std::string() : " (" + value + ")");
}

// False for an element without children, so an empty result element makes SoapReplyResult return
// the whole reply. Comments are ignored; a child element makes it false.
bool HoldsOnlyText(const xmlNode* element) {
    bool text = false;
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            text = true;
        else if (c->type != XML_COMMENT_NODE)
            return false;
    }
    return text;
}

// What a connection is made under: the client certificate, the proxy and the trust
// (hashed: the proxy password is not kept in the pool).
std::string ConnectionKey(const THttpSettingsData& settings, const TCertificateHandle* certificate) {
    std::string key;
    if (certificate) {
        // With a null pointer i2d_X509 allocates the buffer itself, which is then released with
        // OPENSSL_free.
        unsigned char* der = nullptr;
        int length = i2d_X509(certificate->Certificate(), &der);
        if (length > 0) key.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
    }
    // The length before each part keeps the borders distinct: proxy "ab" with user "c" gives
    // "2:ab" and "1:c", which "a" with "bc" cannot produce.
    for (const std::string* part : {&settings.Proxy, &settings.ProxyUser, &settings.ProxyPassword})
        key += "\n" + std::to_string(part->size()) + ":" + *part;
    return HashSha1(key + "\n" + TrustStamp(settings.CAFile, settings.CAPath));
}

void CheckHttps(const std::string& url) {
    if (!StartsText("https://", url))
        throw EServerError("Only https addresses are accepted: " + url);
}

}  // namespace

bool HasCertificate(const TCertificateSelection& selection) {
    return selection.CertificateType != ctFile || !selection.CertificatePath.empty() ||
           !selection.CertificateName.empty();
}

std::string SoapReplyResult(const std::string& reply, const std::string& resultElement,
                            const std::string& targetNamespace) {
    TXmlDocPtr doc = TryParseXml(reply);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // A reply that does not parse as XML is handed back unchanged, not treated as an error.
    if (!root) return reply;
    std::string fault = FaultReason(root);
    if (!fault.empty()) throw EServerError(fault);
    const xmlNode* result = nullptr;
    if (!resultElement.empty()) {
        // The element in the target namespace is preferred; failing that, the same name in any
        // namespace is accepted.
        result = FindElement(root, resultElement.c_str(), targetNamespace);
        if (!result) result = FindElement(root, resultElement.c_str(), "");
    }
    // Content, not Text: blanks around the result belong to it and are kept.
    if (result && HoldsOnlyText(result)) return Content(result);
    // The caller reads the whole answer next: it takes this parse instead of making another.
    HandOnParsedXml(reply, std::move(doc));
    return reply;
}

std::string PostSOAP(const std::string& url, const std::string& envelope,
                     const std::string& action, const std::string& resultElement,
                     const std::string& targetNamespace, const THttpSettingsData& settings) {
    // Checked before the certificate is opened, so that a refused address does not present a PIN
    // to a token.
    CheckHttps(url);
    std::unique_ptr<TCertificateHandle> certificate;
    if (HasCertificate(settings.Certificate)) certificate = OpenCertificate(settings.Certificate);
    return PostSOAP(url, envelope, action, resultElement, targetNamespace, settings, certificate.get());
}

std::string PostSOAP(const std::string& url, const std::string& envelope,
                     const std::string& action, const std::string& resultElement,
                     const std::string& targetNamespace, const THttpSettingsData& settings,
                     const TCertificateHandle* certificate, TConnectionPool* connections) {
    CheckHttps(url);
    // The action goes between quotes into the Content-Type header below: a quote would end the
    // parameter early and a line break would start another header.
    if (action.find_first_of("\"\r\n") != std::string::npos)
        throw EServerError("The SOAP action holds a quote or a line break");

    TCurlTransfer transfer(url, "https", connections,
                           connections ? ConnectionKey(settings, certificate) : "");
    transfer.SetLong(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    transfer.SetLong(CURLOPT_POST, 1);
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(envelope.size()));
    // libcurl does not copy this buffer. The envelope must stay unchanged until Perform returns,
    // which holds because both happen within this call.
    curl_easy_setopt(transfer.Handle(), CURLOPT_POSTFIELDS, envelope.data());
    transfer.AddHeader("Content-Type: application/soap+xml; charset=utf-8; action=\"" + action +
                       "\"");
    // A header name without a value removes the Expect header that libcurl may add to larger
    // posts, and with it the wait for a 100 Continue.
    transfer.AddHeader("Expect:");
    transfer.SetTimeoutMs(settings.Timeout);
    transfer.SetProxy(settings.Proxy, settings.ProxyUser, settings.ProxyPassword);
    transfer.SetExtraTrust(settings.CAFile, settings.CAPath);
    transfer.SetClientCertificate(certificate);
    transfer.CaptureBody(kMaxReplyBytes);
    transfer.Perform();

    std::string reply = settings.RemoveBOM ? StripUtf8Bom(transfer.Body()) : transfer.Body();
    long code = transfer.ResponseCode();
    if (code < 200 || code > 299) {
        // A failing service usually explains itself in a SOAP Fault.
        TXmlDocPtr doc = TryParseXml(reply);
        std::string fault = doc ? FaultReason(xmlDocGetRootElement(doc.get())) : "";
        throw EServerError(fault.empty() ? HttpStatusText(code, transfer.StatusPhrase()) : fault);
    }
    return SoapReplyResult(reply, resultElement, targetNamespace);
}

}  // namespace zeb::velkor
