#pragma once
// The server's settings objects as plain values. The server's main object holds one of
// each and keeps their values between calls; the capabilities read them.
#include <string>

namespace zeb::velkor {

// Certificate kinds, in the order of the settings' CertificateType.
enum TCertificateType {
    ctMemory = 0,        // per-user folder store
    ctLocalMachine = 1,  // per-machine folder store
    ctFile = 2,          // a PKCS#12 file and its password
    ctActiveDirectory = 3,
    ctSmartCard = 4,     // PKCS#11
};

// Which certificate: shared by signing and by the TLS client certificate.
struct TCertificateSelection {
    int CertificateType = ctFile;
    std::string CertificateName;      // subject CN, for the stores
    std::string CertificatePath;      // PKCS#12 file, for ctFile
    std::string CertificatePassword;  // secret: never logged
    std::string Pincode;              // secret: never logged
    // PKCS#11 module for ctSmartCard (absolute path); "" = ZEB_PKCS11_MODULE, else the
    // system's p11-kit proxy.
    std::string Pkcs11Module;
};

struct TSignerSettingsData {
    std::string AllowedElementsFile;
    std::string IdTag;
    std::string XmlElement;           // "infNFe", "infInut", "infDPEC", "infEvento"
    std::string XPathParentNodeSign;
    int AdditionalData = 0;
    int AllowedTransformations = 0;
    TCertificateSelection Certificate;
};

struct TInvokeOptionsData {
    bool NoValueForEmptySOAPAction = false;
    bool IgnoreInvalidCerts = false;
    bool NoSOAPActionHeader = false;
    bool AutoCheckAccessPointViaUDDI = false;
};

struct THttpSettingsData {
    std::string ContentTypeUTF8;
    std::string LastResponse;
    int Timeout = 0;                  // milliseconds; 0 = bounded default (120 s)
    bool RemoveBOM = false;
    // Stored only: the server's certificate and host name are always verified.
    bool IgnoreInvalidCertificates = false;
    bool Retry = false;
    std::string Proxy;                // "host:port"
    std::string ProxyUser;
    std::string ProxyPassword;        // secret
    bool SecuredConnection = true;
    std::string Encoding;
    // Extra trust for the server's certificate: a CA file and/or folder (ICP-Brasil roots).
    std::string CAFile;
    std::string CAPath;
    TCertificateSelection Certificate;
    TInvokeOptionsData InvokeOptions;
};

// UseTLS values, in order.
enum TEmailTls {
    etNone = 0,        // plain SMTP; authentication refused
    etImplicit = 1,    // smtps
    etStartTls = 2,    // STARTTLS required
    etExplicit = 3,    // STARTTLS, required when authenticating
};

struct TEmailSettingsData {
    std::string Server;
    bool Authentication = false;
    std::string SenderEmail;
    std::string Subject;
    std::string Message;
    std::string Login;
    std::string Password;             // secret
    int Port = 25;
    int Timeout = 0;                  // milliseconds (the settings file default is 30000); 0 = 120 s
    std::string Nickname;
    bool isContentHTML = false;
    std::string CC;                   // addresses separated by ";" or ","
    std::string BCC;
    bool UseSecureBlackBox = false;
    int QtdeTentativasEmail = 1;
    int UseTLS = etNone;
    // Extra trust for the mail server's certificate.
    std::string CAFile;
};

struct TPrintSettingsData {
    std::string RTMFile;
    std::string PrinterName;
    std::string SaveAs;
    std::string XML;
    std::string Params;
    int Copies = 1;
    std::string DataSources;
    int ReportFormat = 0;
    std::string Logo;
    int ReportDuplex = 0;
};

}  // namespace zeb::velkor
