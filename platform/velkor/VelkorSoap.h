#pragma once
// SOAP 1.2 over HTTPS with the client certificate of the HTTP settings.
#include <string>

#include "platform/velkor/VelkorCertificates.h"
#include "platform/velkor/VelkorCurl.h"
#include "platform/velkor/VelkorSettings.h"

namespace zeb::velkor {

// Posts the envelope to the https URL with the SOAP action and returns the text of the
// result element (namespace targetNamespace) when it holds only text or CDATA, otherwise
// the whole reply. Raises EServerError: "Reason (code)" for an HTTP failure ("Not Found
// (404)"), the reason text of a SOAP Fault, curl's reason for a transport failure.
std::string PostSOAP(const std::string& url, const std::string& envelope,
                     const std::string& action, const std::string& resultElement,
                     const std::string& targetNamespace, const THttpSettingsData& settings);
// The same with the settings' client certificate already opened (nullptr: none); with a
// pool, the connection of an earlier post under the same certificate, proxy and trust is
// reused (one that the server has closed is made again).
std::string PostSOAP(const std::string& url, const std::string& envelope,
                     const std::string& action, const std::string& resultElement,
                     const std::string& targetNamespace, const THttpSettingsData& settings,
                     const TCertificateHandle* certificate, TConnectionPool* connections = nullptr);
// Whether the selection names a certificate at all (a file kind without path or name
// names none).
bool HasCertificate(const TCertificateSelection& selection);

// What PostSOAP makes of a successful reply (raises for a SOAP Fault).
std::string SoapReplyResult(const std::string& reply, const std::string& resultElement,
                            const std::string& targetNamespace);

// The transport behind the server's PostSOAP, so that callers can be tested with a fake.
class TSoapTransport {
public:
    virtual ~TSoapTransport() = default;
    virtual std::string PostSOAP(const std::string& url, const std::string& envelope,
                                 const std::string& action, const std::string& resultElement,
                                 const std::string& targetNamespace,
                                 const THttpSettingsData& settings) {
        return velkor::PostSOAP(url, envelope, action, resultElement, targetNamespace, settings);
    }
};

}  // namespace zeb::velkor
